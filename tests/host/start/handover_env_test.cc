/*
 * Pins down the text form in which a handover block travels between program starts: a decimal
 * process id, a colon, then two lowercase hex digits for each of the 14 bytes. The encoder is held
 * to one exact string, the decoder to that encoder's output and to near misses that it must turn
 * down.
 */
#include "host/start/handover_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const pc::HandoverBytes kVgaBlock{0x80, 0x02, 0xe0, 0x01, 0x00, 0x00, 0x40,
                                  0x41, 0x00, 0x00, 0x01, 0x00, 0x43, 0x00};

TEST(HandoverEnv, EncodesThePidAndTwentyEightLowercaseHexDigits) {
  EXPECT_EQ(host::encodeHandover(4321, kVgaBlock), "4321:8002e00100004041000001004300");
}

TEST(HandoverEnv, DecodesWhatItEncodedForTheSameProcess) {
  // Bytes such as 0x00 and 0x01 need their leading zero, and the letters a to f appear in both
  // digit positions.
  const pc::HandoverBytes all{0x00, 0xff, 0x10, 0x9a, 0xab, 0xcd, 0xef,
                              0x01, 0x23, 0x45, 0x67, 0x89, 0xfe, 0x7f};
  const auto decoded = host::decodeHandover(host::encodeHandover(77, all).c_str(), 77);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, all);
}

TEST(HandoverEnv, GivesNothingToAnotherProcessOrForAMalformedValue) {
  const std::vector<const char*> refused{
      "78:8002e00100004041000001004300",   // another pid: an inherited variable
      "8002e00100004041000001004300",      // no pid
      ":8002e00100004041000001004300",     // empty pid
      "77x:8002e00100004041000001004300",  // pid with junk
      " 77:8002e00100004041000001004300",  // pid with a space
      "77:8002e0010000404100000100430",    // 27 digits
      "77:8002e001000040410000010043000",  // 29 digits
      "77:8002e00100004041000001004g00",   // not hex
      "77:8002e00100004041000001004300:",  // trailing colon
      "77:",
      "",
  };
  for (const char* value : refused) {
    EXPECT_FALSE(host::decodeHandover(value, 77)) << '"' << value << '"';
  }
  // Checked outside the loop because a null pointer can't be streamed into the failure message.
  EXPECT_FALSE(host::decodeHandover(nullptr, 77));
}

}  // namespace

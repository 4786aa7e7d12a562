/*
 * Checks the series of tests a GLX file goes through: which are made, in what order, with which
 * error numbers, and what the result carries when they pass. The helper puts the bytes on a memory
 * disk, opens them and hands them to checkGlxFile with a RecordingLoader, whose settings decide
 * how the last steps turn out. The result is then reduced to pairs of name and number for
 * comparison.
 */
#include "console/glx_file_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/crc32.h"
#include "pc/memory_disk.h"
#include "support/glx_file.h"
#include "support/test_pc.h"

namespace {

using console::CheckScope;
using testing_support::glxFile;
using Checks = std::vector<std::pair<std::string, int>>;

// The checks made on `file`, each with the error it failed with (0: passed).
Checks checksOf(const console::GlxFileChecks& checked) {
  Checks made;
  for (const auto& check : checked.checks) made.emplace_back(check.what, check.number);
  return made;
}

console::GlxFileChecks check(const std::string& file, testing_support::RecordingLoader& loader,
                             bool coprocessor, CheckScope scope) {
  // The disk and the open file end with this call, so what the tests look at afterwards must be
  // held by the returned result or by the loader.
  pc::MemoryDisk disk;
  disk.put("MAIN.GLX", file);
  pc::DiskError error = pc::DiskError::None;
  auto opened = disk.open("MAIN.GLX", error);
  return console::checkGlxFile(*opened, "MAIN.GLX", loader, coprocessor, scope);
}

// A file wrong in four ways: a report of every check shows each of them, where chaining
// stops at the first.
TEST(CheckGlxFile, MakesEveryCheckInChainingsOrderOrStopsAtTheFirstFailure) {
  std::string file =
      glxFile("#!/bin/sh\n", 2, testing_support::kNeedsCoprocessor) + "one byte too many";
  // Breaks the signature; the 2, the coprocessor flag and the added text account for errors 203,
  // 206 and 205. The payload check then fails with 205 as well.
  file[0] = 'X';
  testing_support::RecordingLoader loader;
  const Checks every{{"header", 0},        {"signature", 204},   {"compatibility word", 203},
                     {"file length", 205}, {"coprocessor", 206}, {"program size", 0},
                     {"memory", 0},        {"payload", 205},     {"program", 0}};
  EXPECT_EQ(checksOf(check(file, loader, false, CheckScope::Every)), every);
  const Checks first{{"header", 0}, {"signature", 204}};
  const auto stopped = check(file, loader, false, CheckScope::UpToFirstFailure);
  EXPECT_EQ(checksOf(stopped), first);
  ASSERT_NE(stopped.firstFailure(), nullptr);
  EXPECT_EQ(stopped.firstFailure()->reason, "bad signature");
  EXPECT_EQ(stopped.image, nullptr);
}

TEST(CheckGlxFile, AGoodFileGivesItsPayloadInAnImageAndWhatWasRead) {
  std::string payload = "#!/bin/sh\n";
  // Grows the payload to 300 bytes, more than the 256 that payloadHead keeps, so the head and the
  // whole payload differ.
  for (int i = 0; payload.size() < 300; ++i) payload += static_cast<char>('a' + i % 26);
  testing_support::RecordingLoader loader;
  const auto checked = check(glxFile(payload), loader, true, CheckScope::UpToFirstFailure);
  EXPECT_EQ(checked.firstFailure(), nullptr);
  EXPECT_EQ(checked.checks.size(), 9u);
  ASSERT_NE(checked.image, nullptr);
  EXPECT_EQ(loader.lastImage(), payload);
  EXPECT_TRUE(checked.payloadRead);
  EXPECT_EQ(checked.payloadBytes, 300u);
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), 300);
  EXPECT_EQ(checked.payloadCrc, pc::crc32Of(bytes));
  EXPECT_EQ(std::string(checked.payloadHead.begin(), checked.payloadHead.end()),
            payload.substr(0, 256));
}

TEST(CheckGlxFile, TheLoadersVerdictComesLastAndAPayloadTooBigIsNotRead) {
  testing_support::RecordingLoader loader;
  // The loader's refusal becomes error 53 and keeps the loader's own reason text.
  loader.verdict = {pc::StartFailure::InterpreterMissing, "no interpreter"};
  const auto refused = check(glxFile("12345"), loader, true, CheckScope::Every);
  ASSERT_FALSE(refused.checks.empty());
  EXPECT_EQ(refused.checks.back().what, "program");
  EXPECT_EQ(refused.checks.back().number, 53);
  EXPECT_EQ(refused.checks.back().reason, "no interpreter");

  // Five payload bytes against a limit of 4: even CheckScope::Every ends at the size check, so the
  // refusal still set from above is not reached.
  loader.largest = 4;
  const auto tooBig = check(glxFile("12345"), loader, true, CheckScope::Every);
  EXPECT_EQ(tooBig.checks.back().what, "program size");
  EXPECT_EQ(tooBig.checks.back().number, 258);
  EXPECT_FALSE(tooBig.payloadRead);
}

TEST(CheckGlxFile, AHeaderCutShortIsTheOnlyCheck) {
  testing_support::RecordingLoader loader;
  // Fifteen bytes are too few for a header, so the later checks have nothing to look at, even with
  // CheckScope::Every.
  const auto checked = check(glxFile("x").substr(0, 15), loader, true, CheckScope::Every);
  EXPECT_EQ(checksOf(checked), (Checks{{"header", 204}}));
  EXPECT_EQ(checked.headerBytes, 15u);
}

}  // namespace

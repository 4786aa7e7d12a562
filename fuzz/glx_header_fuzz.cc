// Arbitrary bytes as a GLX program file: its header read straight from the bytes, then the
// whole chaining path with the bytes as MAIN.GLX, checked against what the format says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/chaining.h"
#include "console/glx_format.h"
#include "console/runtime_error.h"
#include "fuzz_check.h"
#include "support/test_pc.h"

namespace {

using console::GlxFault;
using console::GlxHeader;
using fuzzing::require;
using Outcome = pc::ProgramLoader::Outcome;

struct Case {
  bool coprocessor;
  Outcome outcome;
};

constexpr Case kCases[] = {
    {true, Outcome::Started},
    {true, Outcome::NotAProgram},
    {true, Outcome::OutOfMemory},
    {false, Outcome::Started},
};

// The fault follows from the bytes alone, and the fields say back the bytes they came from.
void checkHeader(std::span<const std::uint8_t> bytes) {
  GlxHeader header;
  const GlxFault fault = console::readGlxHeader(bytes, header);
  if (bytes.size() < console::kGlxHeaderSize) {
    require(fault == GlxFault::ShortHeader, "a short header not found short");
    return;
  }
  const bool hasSignature =
      std::equal(console::kGlxSignature.begin(), console::kGlxSignature.end(), bytes.begin());
  if (!hasSignature) {
    require(fault == GlxFault::BadSignature, "a bad signature not found bad");
  } else if (header.compatibility != console::kGlxCompatibilityWord) {
    require(fault == GlxFault::OtherCompatibilityWord, "another word not found other");
  } else {
    require(fault == GlxFault::None, "a good header refused");
  }
  require(std::equal(header.signature.begin(), header.signature.end(), bytes.begin()),
          "signature not as read");
  const auto encoded = console::encodeGlxHeader(header);
  require(std::equal(encoded.begin() + 4, encoded.end(), bytes.begin() + 4),
          "header fields do not round-trip");
}

// What chaining to these bytes must end in: 0 for a started program, else the error.
int expectedOutcome(std::span<const std::uint8_t> bytes, const Case& c) {
  GlxHeader header;
  if (const GlxFault fault = console::readGlxHeader(bytes, header); fault != GlxFault::None) {
    return console::glxErrorNumber(fault);
  }
  const auto payload = bytes.subspan(console::kGlxHeaderSize);
  if (payload.size() != header.payloadLength) return console::err::kDamagedProgram;
  if (header.needsCoprocessor() && !c.coprocessor) return console::err::kNeedsCoprocessor;
  if (console::crc32Of(payload) != header.payloadCrc) return console::err::kDamagedProgram;
  switch (c.outcome) {
    case Outcome::Started:
      return 0;
    case Outcome::OutOfMemory:
      return console::err::kOutOfMemory;
    case Outcome::NotAProgram:
      break;
  }
  return console::err::kBadProgramHeader;
}

void checkChain(std::span<const std::uint8_t> bytes, const Case& c) {
  const std::string file(bytes.begin(), bytes.end());
  testing_support::TestPc pc(pc::DisplayClass::Vga, c.coprocessor);
  pc.disk.put("MAIN.GLX", file);
  pc.loader.outcome = c.outcome;
  pc.runtime.context.errorTrapInstalled = true;
  int got = -1;
  try {
    pc.runtime.chainTo("MAIN", pc::HandoverBytes{});
  } catch (const console::ProgramReplaced&) {
    got = 0;
  } catch (const console::RuntimeError& e) {
    got = e.number();
  }
  require(got == expectedOutcome(bytes, c), "chaining ended otherwise than the file says");
  require(!pc.runtime.context.errorTrapInstalled, "error trap still installed after the open");
  if (got == 0) {
    require(pc.loader.started && pc.loader.started->name == "MAIN.GLX" &&
                pc.loader.started->image == file.substr(console::kGlxHeaderSize),
            "the started image is not the payload");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  checkHeader(bytes);
  for (const Case& c : kCases) checkChain(bytes, c);
  return 0;
}

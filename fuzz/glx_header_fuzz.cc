// Arbitrary bytes as a GLX program file: its header read straight from the bytes, then the
// whole chaining path with the bytes as MAIN.GLX, checked against what the format says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/chaining.h"
#include "console/glx_format.h"
#include "console/runtime_error.h"
#include "fuzz_check.h"
#include "pc/crc32.h"
#include "support/test_pc.h"

namespace {

using console::GlxFault;
using console::GlxHeader;
using fuzzing::require;

// The machine the bytes are chained on: with or without a coprocessor, with or without the
// memory for the program's image.
struct Case {
  bool coprocessor;
  bool outOfMemory;
};

constexpr Case kCases[] = {
    {true, false},
    {false, false},
    {true, true},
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

// What loading these bytes for chaining must end in: 0 for a program ready to start, else
// the error. What the payload is (an ELF program, a script) is the loader's to say, and the
// test loader starts anything; everything before it follows from the bytes alone.
int expectedLoad(std::span<const std::uint8_t> bytes, const Case& c,
                 const pc::ProgramLoader& loader) {
  GlxHeader header;
  if (const GlxFault fault = console::readGlxHeader(bytes, header); fault != GlxFault::None) {
    return console::glxErrorNumber(fault);
  }
  const auto payload = bytes.subspan(console::kGlxHeaderSize);
  if (payload.size() != header.payloadLength) return console::err::kDamagedProgram;
  if (header.needsCoprocessor() && !c.coprocessor) return console::err::kNeedsCoprocessor;
  if (header.payloadLength > loader.largestProgram()) return console::err::kProgramTooBig;
  if (c.outOfMemory) return console::err::kOutOfMemory;
  if (pc::crc32Of(payload) != header.payloadCrc) return console::err::kDamagedProgram;
  return 0;
}

void checkChain(std::span<const std::uint8_t> bytes, const Case& c) {
  const std::string file(bytes.begin(), bytes.end());
  testing_support::TestPc pc(pc::DisplayClass::Vga, c.coprocessor);
  pc.disk.put("MAIN.GLX", file);
  pc.loader.outOfMemory = c.outOfMemory;
  pc.runtime.context.errorTrapInstalled = true;
  std::optional<console::NextProgram> next;
  int got = -1;
  try {
    next = pc.runtime.chainTo("MAIN", pc::HandoverBytes{});
    got = 0;
  } catch (const console::RuntimeError& e) {
    got = e.number();
  }
  require(got == expectedLoad(bytes, c, pc.loader), "chaining ended otherwise than the file says");
  require(!pc.runtime.context.errorTrapInstalled, "error trap still installed after the open");
  if (!next) return;
  require(
      next->fileName == "MAIN.GLX" && pc.loader.lastImage() == file.substr(console::kGlxHeaderSize),
      "the loaded image is not the payload");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  checkHeader(bytes);
  for (const Case& c : kCases) checkChain(bytes, c);
  return 0;
}

#include "console/chaining.h"

#include "console/dos_files.h"
#include "console/glx_format.h"
#include "console/glx_reader.h"
#include "console/runtime_error.h"

namespace console {

namespace {

// The largest next program the loader takes.
constexpr std::uint64_t kMaxProgramBytes = 256ull * 1024 * 1024;

[[noreturn]] void raiseFault(GlxFault fault, const std::string& name) {
  raise(glxErrorNumber(fault), name + ": " + std::string(glxFaultText(fault)));
}

}  // namespace

std::string chainFileName(std::string_view name) {
  const auto slash = name.rfind('\\');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string_view tail = base.size() > 4 ? base.substr(base.size() - 4) : base;
  std::string full(name);
  if (tail.find('.') == std::string_view::npos) full += ".GLX";
  return full;
}

void chainTo(RunContext& context, std::string_view name, const pc::HandoverBytes& handover) {
  context.enterService();
  const std::string fileName = chainFileName(name);
  checkFileName(fileName);
  pc::DiskError error = pc::DiskError::None;
  auto file = context.machine.disk.open(fileName, error);
  if (!file) raise(errorNumberFor(error), fileName);

  // From here on an error is fatal, whatever trap was installed.
  context.errorTrapInstalled = false;

  GlxReader reader(*file, fileName);
  if (const GlxFault fault = reader.readHeader(); fault != GlxFault::None) {
    raiseFault(fault, fileName);
  }
  const GlxHeader& header = reader.header();
  if (header.needsCoprocessor() && !context.machine.coprocessor) {
    raise(err::kNeedsCoprocessor, fileName);
  }
  if (header.payloadLength > kMaxProgramBytes) raise(err::kProgramTooBig, fileName);

  auto image = context.machine.loader.newImage(header.payloadLength);
  if (!image) raise(err::kOutOfMemory, fileName);
  bool imageFull = false;
  const GlxFault fault = reader.readPayload([&](std::span<const std::uint8_t> piece) {
    imageFull = !image->append(piece.data(), piece.size());
    return !imageFull;
  });
  if (imageFull) raise(err::kOutOfMemory, fileName);
  if (fault != GlxFault::None) raiseFault(fault, fileName);
  file.reset();

  switch (context.machine.loader.start(*image, fileName, handover)) {
    case pc::ProgramLoader::Outcome::Started:
      throw ProgramReplaced{};
    case pc::ProgramLoader::Outcome::OutOfMemory:
      raise(err::kOutOfMemory, fileName);
    case pc::ProgramLoader::Outcome::NotAProgram:
      break;
  }
  raise(err::kBadProgramHeader, fileName + ": the payload is not a program for this machine");
}

}  // namespace console

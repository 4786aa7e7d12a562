#include "console/chaining.h"

#include <algorithm>
#include <vector>

#include "console/dos_files.h"
#include "console/glx_format.h"
#include "console/glx_reader.h"
#include "console/payload_check.h"
#include "console/runtime_error.h"

namespace console {

namespace {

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

NextProgram chainTo(RunContext& context, std::string_view name, const pc::HandoverBytes& handover) {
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
  if (const auto verdict = checkPayloadSize(header.payloadLength); !verdict.runnable()) {
    raise(verdict.number, fileName + ": " + verdict.reason);
  }

  auto image = context.machine.loader.newImage(header.payloadLength);
  if (!image) raise(err::kOutOfMemory, fileName);
  std::vector<std::uint8_t> head;
  pc::AppendResult appended = pc::AppendResult::Kept;
  const GlxFault fault = reader.readPayload([&](std::span<const std::uint8_t> piece) {
    keepHead(head, piece);
    appended = image->append(piece.data(), piece.size());
    return appended == pc::AppendResult::Kept;
  });
  if (appended == pc::AppendResult::OutOfMemory) raise(err::kOutOfMemory, fileName);
  if (appended == pc::AppendResult::DiskFull) raise(err::kDiskFull, fileName);
  if (fault != GlxFault::None) raiseFault(fault, fileName);
  const PayloadVerdict verdict = checkPayload(head, header.payloadLength, context.machine.loader);
  if (!verdict.runnable()) raise(verdict.number, fileName + ": " + verdict.reason);
  return NextProgram{fileName, std::move(image), handover};
}

void raiseStartFailure(const NextProgram& next, pc::StartFailure failure, const std::string& why) {
  const std::string detail = next.fileName + ": " + why;
  switch (failure) {
    case pc::StartFailure::OutOfMemory:
      raise(err::kOutOfMemory, detail);
    case pc::StartFailure::InterpreterMissing:
      raise(err::kFileNotFound, detail);
    case pc::StartFailure::InterpreterNotAllowed:
      raise(err::kAccessDenied, detail);
    case pc::StartFailure::NotAProgram:
      break;
  }
  raise(err::kBadProgramHeader, detail);
}

}  // namespace console

#include "console/glx_file_check.h"

#include <algorithm>

#include "console/glx_reader.h"
#include "console/runtime_error.h"

namespace console {

namespace {

// Makes the checks one by one and says after each whether to go on.
class Checker {
 public:
  Checker(GlxFileChecks& result, CheckScope scope) : result_(result), scope_(scope) {}

  // Notes a check that fails with `number` unless `passed`; true when checking goes on.
  bool note(const char* what, bool passed, int number, std::string reason) {
    result_.checks.push_back({what, passed ? 0 : number, passed ? std::string() : reason});
    return passed || scope_ == CheckScope::Every;
  }

 private:
  GlxFileChecks& result_;
  CheckScope scope_;
};

bool checkHeader(Checker& checker, const GlxHeader& header, std::uint64_t fileSize) {
  return checker.note("signature", header.signature == kGlxSignature, err::kBadProgramHeader,
                      std::string(glxFaultText(GlxFault::BadSignature))) &&
         checker.note("compatibility word", header.compatibility == kGlxCompatibilityWord,
                      err::kIncompatibleProgram,
                      std::string(glxFaultText(GlxFault::OtherCompatibilityWord))) &&
         checker.note("file length", checkGlxFileSize(header, fileSize) == GlxFault::None,
                      err::kDamagedProgram, std::string(glxFaultText(GlxFault::LengthMismatch)));
}

std::string tooBigReason(std::uint64_t size, std::uint64_t largest) {
  return "the payload is " + std::to_string(size) + " bytes, more than the " +
         std::to_string(largest) + " bytes the loader takes";
}

// Reads the payload, into `image` while it takes the bytes; notes what the reading found.
bool readPayload(Checker& checker, GlxReader& reader, GlxFileChecks& result) {
  pc::AppendResult appended = pc::AppendResult::Kept;
  const GlxFault fault = reader.readPayload([&](std::span<const std::uint8_t> piece) {
    auto& head = result.payloadHead;
    const std::size_t more = std::min(piece.size(), kPayloadHeadBytes - head.size());
    head.insert(head.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(more));
    if (result.image && appended == pc::AppendResult::Kept) {
      appended = result.image->append(piece.data(), piece.size());
    }
    // Without an image the reading goes on for the length and the CRC alone.
    return appended == pc::AppendResult::Kept;
  });
  const bool stopped = appended != pc::AppendResult::Kept;
  result.payloadRead = !stopped;
  result.payloadBytes = reader.payloadBytesRead();
  result.payloadCrc = reader.payloadCrc();
  if (stopped) {
    const bool full = appended == pc::AppendResult::DiskFull;
    return checker.note("payload", false, full ? err::kDiskFull : err::kOutOfMemory,
                        full ? "no room left for the program's image"
                             : "not enough memory for the program's image");
  }
  return checker.note("payload", fault == GlxFault::None, glxErrorNumber(fault),
                      std::string(glxFaultText(fault)));
}

}  // namespace

const GlxFileCheck* GlxFileChecks::firstFailure() const {
  for (const auto& check : checks) {
    if (!check.passed()) return &check;
  }
  return nullptr;
}

int startFailureNumber(pc::StartFailure failure) {
  switch (failure) {
    case pc::StartFailure::OutOfMemory:
      return err::kOutOfMemory;
    case pc::StartFailure::TooBig:
      return err::kProgramTooBig;
    case pc::StartFailure::InterpreterMissing:
      return err::kFileNotFound;
    case pc::StartFailure::InterpreterNotAllowed:
      return err::kAccessDenied;
    case pc::StartFailure::NotAProgram:
      break;
  }
  return err::kBadProgramHeader;
}

GlxFileChecks checkGlxFile(pc::DiskFile& file, const std::string& name, pc::ProgramLoader& loader,
                           bool coprocessor, CheckScope scope) {
  GlxFileChecks result;
  Checker checker(result, scope);
  GlxReader reader(file, name);
  reader.readHeader();
  result.headerBytes = reader.headerBytesRead();
  const bool wholeHeader = result.headerBytes == kGlxHeaderSize;
  checker.note("header", wholeHeader, err::kBadProgramHeader,
               std::string(glxFaultText(GlxFault::ShortHeader)));
  // Without all of the header's fields nothing else can be checked.
  if (!wholeHeader) return result;
  result.header = reader.header();
  const GlxHeader& header = result.header;
  if (!checkHeader(checker, header, file.size())) return result;
  if (!checker.note("coprocessor", coprocessor || !header.needsCoprocessor(),
                    err::kNeedsCoprocessor,
                    "needs a numeric coprocessor, and the machine has none")) {
    return result;
  }
  // A payload larger than the loader takes is not read at all.
  if (!checker.note("program size", header.payloadLength <= loader.largestProgram(),
                    err::kProgramTooBig,
                    tooBigReason(header.payloadLength, loader.largestProgram()))) {
    return result;
  }
  if (header.payloadLength > loader.largestProgram()) return result;
  // Room for what the file can give: the claimed length, or less where the file is shorter.
  const std::uint64_t held = file.size() - std::min<std::uint64_t>(file.size(), kGlxHeaderSize);
  result.image = loader.newImage(std::min<std::uint64_t>(header.payloadLength, held));
  if (!checker.note("memory", result.image != nullptr, err::kOutOfMemory,
                    "not enough memory for the program's " + std::to_string(header.payloadLength) +
                        " bytes")) {
    return result;
  }
  if (!readPayload(checker, reader, result) || !result.image) return result;
  const pc::StartVerdict verdict = result.image->check();
  checker.note("program", verdict.startable(),
               verdict.failure ? startFailureNumber(*verdict.failure) : 0, verdict.reason);
  return result;
}

}  // namespace console

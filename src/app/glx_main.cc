// glx: packs a program into a GLX program file, and shows what a GLX file holds.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/command_line.h"
#include "app/glx_options.h"
#include "app/output_refusal.h"
#include "app/text_command.h"
#include "console/dos_files.h"
#include "console/glx_file_check.h"
#include "console/glx_format.h"
#include "console/glx_reader.h"
#include "console/runtime_error.h"
#include "console/shown_text.h"
#include "host/output/output_file.h"
#include "host/posix/host_disk.h"
#include "host/posix/stream_file.h"
#include "host/start/exec_loader.h"
#include "host/start/start_check.h"

namespace {

// Both stay apart from kUsageError, which is 2, so a script can tell a bad file from a bad command
// line.
constexpr int kValid = 0;
constexpr int kFailed = 1;

using app::PackOptions;

// `digits` counts the places after the 0x: hex(26, 4) gives 0x001a. A 32-bit value needs at most 8
// of them, which the buffer holds with room to spare.
std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, static_cast<unsigned>(value));
  return text;
}

int packFailed(const std::string& message, int status = kFailed) {
  app::printError("glx", message);
  return status;
}

// The payload must be a regular file whose length fits the header's 32 bits: the file it
// is, or nothing and `err`.
std::optional<host::FileIdentity> checkPayloadFile(const std::string& path, std::string* err) {
  const std::string shown = console::shownText(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *err = "cannot read " + shown + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = shown + " is not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    *err = shown + " is too large for a GLX file (4 GiB at most)";
    return std::nullopt;
  }
  return host::FileIdentity{st.st_dev, st.st_ino};
}

// What one pass over the payload found.
struct PayloadScan {
  std::uint64_t length = 0;
  std::uint32_t crc = 0;
};

// Reads the whole payload once, each piece also handed to `sink`. Raises the disk's
// run-time error when a read fails.
PayloadScan scanPayload(const std::string& path,
                        const std::function<bool(std::span<const std::uint8_t>)>& sink) {
  pc::DiskError error = pc::DiskError::None;
  auto file = host::openHostFile(path, error);
  // A null file means the open failed and `error` says why; the raised error ends up in pack's
  // catch.
  if (!file) console::raise(console::errorNumberFor(error), path);
  PayloadScan scan;
  scan.length = console::readWithCrc(*file, path, sink, scan.crc);
  return scan;
}

// The program file a pack would write, read as a disk file: its header, then the payload
// read from its own file.
class PackedFile : public pc::DiskFile {
 public:
  PackedFile(const console::GlxHeader& header, std::unique_ptr<pc::DiskFile> payload)
      : header_(console::encodeGlxHeader(header)), payload_(std::move(payload)) {}

  // One read never spans header and payload: with 5 header bytes left and 100 asked for, it
  // returns 5, and the next call starts on the payload. Callers must therefore accept short reads.
  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    if (headerRead_ == header_.size()) return payload_->read(buffer, size, error);
    const std::size_t n = std::min(size, header_.size() - headerRead_);
    std::copy_n(header_.begin() + static_cast<std::ptrdiff_t>(headerRead_), n, buffer);
    headerRead_ += n;
    return n;
  }
  // The whole length, however much has been read, so that the checks see the size the written file
  // would have.
  std::uint64_t size() const override { return header_.size() + payload_->size(); }

 private:
  std::array<std::uint8_t, console::kGlxHeaderSize> header_;
  std::unique_ptr<pc::DiskFile> payload_;
  std::size_t headerRead_ = 0;
};

// The first check the intro would fail on the packed file, on a stand-in PC with a
// coprocessor; nothing when it would start the payload.
std::optional<console::GlxFileCheck> packedFileFailure(const PackOptions& options,
                                                       const console::GlxHeader& header) {
  pc::DiskError error = pc::DiskError::None;
  auto payload = host::openHostFile(options.payload, error);
  if (!payload) console::raise(console::errorNumberFor(error), options.payload);
  PackedFile packed(header, std::move(payload));
  host::ExecLoader loader;
  const auto checked = console::checkGlxFile(packed, options.payload, loader, true,
                                             console::CheckScope::UpToFirstFailure);
  if (const console::GlxFileCheck* failed = checked.firstFailure()) return *failed;
  return std::nullopt;
}

bool writePacked(const PackOptions& options, host::OutputFile& out,
                 const console::GlxHeader& header, const PayloadScan& first, std::string* err) {
  if (!out.write(console::encodeGlxHeader(header), err)) return false;
  bool written = true;
  const PayloadScan second =
      scanPayload(options.payload, [&](auto piece) { return written = out.write(piece, err); });
  if (!written) return false;
  // The file may have changed since it was first read.
  if (second.length != first.length || second.crc != first.crc) {
    *err = console::shownText(options.payload) + " changed while it was read";
    return false;
  }
  return out.commit(err);
}

int pack(const PackOptions& options) {
  std::string why;
  const std::string payloadName = console::shownText(options.payload);
  const auto payload = checkPayloadFile(options.payload, &why);
  if (!payload) return packFailed(why);
  // The output is known before anything is read: never the payload itself, --force or not.
  auto out = host::OutputFile::open(options.output, host::OutputRules{.binary = true}, &why);
  if (!out) return packFailed(why);
  if (const auto refusal =
          app::readFileRefusal(*out, {{*payload, "the payload " + payloadName}}, "glx pack")) {
    return packFailed(*refusal, app::kUsageError);
  }
  try {
    const PayloadScan scan = scanPayload(options.payload, [](auto) { return true; });
    if (scan.length > std::numeric_limits<std::uint32_t>::max()) {
      return packFailed(payloadName + " changed while it was read");
    }
    const auto header = console::glxHeaderFor(static_cast<std::uint32_t>(scan.length), scan.crc,
                                              options.needsCoprocessor);
    if (const auto failed = packedFileFailure(options, header); failed && !options.force) {
      return packFailed(payloadName + ": " + failed->reason + " (the intro would stop with error " +
                        std::to_string(failed->number) + "); --force packs it all the same");
    }
    if (!writePacked(options, *out, header, scan, &why)) return packFailed(why);
  } catch (const console::RuntimeError& e) {
    return packFailed("cannot read " + payloadName + ": " + console::errorDescription(e.number()));
  }
  return kValid;
}

void printHeader(const console::GlxHeader& header) {
  const auto& s = header.signature;
  const bool signatureOk = s == console::kGlxSignature;
  std::printf("signature:          %02x %02x %02x %02x  %s\n", s[0], s[1], s[2], s[3],
              signatureOk ? "ok" : "wrong (GLX and 0x1a expected)");
  const bool wordOk = header.compatibility == console::kGlxCompatibilityWord;
  std::printf("compatibility word: %s  %s %s\n", hex(header.compatibility, 4).c_str(),
              wordOk ? "matches this run-time's" : "differs from this run-time's",
              hex(console::kGlxCompatibilityWord, 4).c_str());
  std::string flags =
      header.needsCoprocessor() ? "needs a numeric coprocessor" : "no numeric coprocessor needed";
  // Masks off the one known flag; whatever bits remain are shown without affecting the verdict.
  if (const auto unknown = header.flags & ~console::GlxHeader::kNeedsCoprocessorFlag) {
    flags += "; unknown bits " + hex(unknown, 4) + " (ignored by this run-time)";
  }
  std::printf("flags:              %s  %s\n", hex(header.flags, 4).c_str(), flags.c_str());
}

// `longer`: the input went on past the header's length, so only its first byte more was read.
void printPayload(const console::GlxFileChecks& checked, bool longer) {
  const console::GlxHeader& header = checked.header;
  if (!checked.payloadRead) {
    std::printf("payload length:     %u  not read\n", header.payloadLength);
    return;
  }
  const bool lengthOk = checked.payloadBytes == header.payloadLength;
  std::printf("payload length:     %u  file holds %s%llu%s\n", header.payloadLength,
              longer ? "more than " : "",
              static_cast<unsigned long long>(checked.payloadBytes - (longer ? 1 : 0)),
              lengthOk ? "" : " (mismatch)");
  const bool crcOk = checked.payloadCrc == header.payloadCrc;
  std::printf("payload CRC-32:     %s  computed %s%s\n", hex(header.payloadCrc, 8).c_str(),
              hex(checked.payloadCrc, 8).c_str(), crcOk ? "" : " (mismatch)");
  std::printf("payload:            %s\n", host::describeProgram(checked.payloadHead).c_str());
}

// Every check made, in the order the intro makes them.
void printChecks(const console::GlxFileChecks& checked) {
  std::printf("checks, in the intro's order:\n");
  for (const auto& check : checked.checks) {
    if (check.passed()) {
      std::printf("  %-19s ok\n", check.what.c_str());
    } else {
      std::printf("  %-19s error %d: %s\n", check.what.c_str(), check.number, check.reason.c_str());
    }
  }
}

// Goes to standard output, unlike packFailed's message, because the verdict is part of the report
// that info was asked for.
int invalid(int number, const std::string& why) {
  std::printf("invalid: error %d (%s)\n", number, why.c_str());
  return kFailed;
}

// Standard input copied so that its length is known as a file's is, but only as far as a
// GLX file can go: its header, the payload length the header says and one byte more to
// tell a longer input, so that an endless one is answered at once. `longer`: that byte came.
host::UniqueFd copyStandardInput(pc::DiskError& error, bool& longer) {
  host::UniqueFd copy = host::copyToTemporaryFile(STDIN_FILENO, error, console::kGlxHeaderSize);
  if (!copy.valid()) return copy;
  std::array<std::uint8_t, console::kGlxHeaderSize> bytes{};
  const auto got = host::readSomeAt(copy.get(), bytes.data(), bytes.size(), 0);
  if (!got) {
    error = host::diskErrorFor(errno);
    return {};
  }
  if (*got < bytes.size()) return copy;  // the input ended inside the header
  console::GlxHeader header;
  console::readGlxHeader(bytes, header);
  const std::uint64_t most = std::uint64_t{header.payloadLength} + 1;
  if (!host::copyMore(STDIN_FILENO, copy.get(), most, error)) return {};
  struct stat st {};
  longer = ::fstat(copy.get(), &st) == 0 &&
           static_cast<std::uint64_t>(st.st_size) == console::kGlxHeaderSize + most;
  return copy;
}

// Checks `path` with chaining's own checks, every one that can be made, and gives the
// verdict of the first that fails: the error the intro would stop with. "-" is standard
// input, copied first as far as its header says.
int info(const std::string& name) {
  const bool standardInput = name == "-";
  const std::string path = standardInput ? "standard input" : name;
  const std::string shown = standardInput ? path : console::shownText(name);
  pc::DiskError error = pc::DiskError::None;
  host::UniqueFd copy;
  std::unique_ptr<pc::DiskFile> file;
  bool longer = false;
  if (standardInput) {
    copy = copyStandardInput(error, longer);
    if (copy.valid()) file = host::readFromStart(copy.get());
  } else {
    file = host::openHostFile(path, error);
  }
  if (!file) {
    const int number = console::errorNumberFor(error);
    return invalid(number, "cannot open " + shown + ": " + console::errorDescription(number));
  }
  std::printf("file:               %s (%s%llu bytes)\n", shown.c_str(), longer ? "more than " : "",
              static_cast<unsigned long long>(file->size() - (longer ? 1 : 0)));
  try {
    host::ExecLoader loader;
    const auto checked =
        console::checkGlxFile(*file, path, loader, true, console::CheckScope::Every);
    if (checked.headerBytes < console::kGlxHeaderSize) {
      std::printf("header:             %zu of %zu bytes\n", checked.headerBytes,
                  console::kGlxHeaderSize);
    } else {
      printHeader(checked.header);
      printPayload(checked, longer);
    }
    printChecks(checked);
    if (const console::GlxFileCheck* failed = checked.firstFailure()) {
      return invalid(failed->number, failed->reason);
    }
    if (checked.header.needsCoprocessor()) {
      std::printf("valid; on a stand-in PC without a coprocessor: error %d\n",
                  console::err::kNeedsCoprocessor);
      return kValid;
    }
  } catch (const console::RuntimeError& e) {
    return invalid(e.number(),
                   "cannot read " + shown + ": " + console::errorDescription(e.number()));
  }
  std::printf("valid\n");
  return kValid;
}

}  // namespace

int main(int argc, char** argv) {
  int exitStatus = 0;
  const auto command = app::parseGlxCommand(argc, argv, &exitStatus);
  // No command also covers --help and --version, which CLI11 raises as parse errors; the parser
  // has already chosen the status.
  if (!command) return app::exitAfterOutput("glx", exitStatus);
  switch (command->kind) {
    case app::GlxCommand::Kind::Pack:
      return pack(command->pack);
    case app::GlxCommand::Kind::Text:
      return app::runTextConversion(command->textInput, command->textOutput);
    case app::GlxCommand::Kind::Info:
      break;
  }
  // The report may still sit in stdout's buffer, so a full disk can show up only at the final
  // flush, which then turns a status of 0 into 1.
  return app::exitAfterOutput("glx", info(command->infoPath));
}

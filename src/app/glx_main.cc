// glx: packs a program into a GLX program file, and shows what a GLX file holds.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "app/glx_options.h"
#include "app/text_command.h"
#include "console/dos_files.h"
#include "console/glx_format.h"
#include "console/glx_reader.h"
#include "console/payload_check.h"
#include "console/runtime_error.h"
#include "host/exec_loader.h"
#include "host/host_disk.h"
#include "host/output_file.h"

namespace {

constexpr int kValid = 0;
constexpr int kFailed = 1;

using app::PackOptions;

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, static_cast<unsigned>(value));
  return text;
}

int packFailed(const std::string& message) {
  std::cerr << "glx: " << message << "\n";
  return kFailed;
}

// The payload must be a regular file whose length fits the header's 32 bits.
bool checkPayloadFile(const std::string& path, std::string* err) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *err = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = path + " is not a regular file";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    *err = path + " is too large for a GLX file (4 GiB at most)";
    return false;
  }
  return true;
}

// What one pass over the payload found.
struct PayloadScan {
  std::uint64_t length = 0;
  std::uint32_t crc = 0;
  std::vector<std::uint8_t> head;
};

// Reads the whole payload once, each piece also handed to `sink`. Raises the disk's
// run-time error when a read fails.
PayloadScan scanPayload(const std::string& path,
                        const std::function<bool(std::span<const std::uint8_t>)>& sink) {
  pc::DiskError error = pc::DiskError::None;
  auto file = host::openHostFile(path, error);
  if (!file) console::raise(console::errorNumberFor(error), path);
  PayloadScan scan;
  scan.length = console::readWithCrc(
      *file, path,
      [&](std::span<const std::uint8_t> piece) {
        console::keepHead(scan.head, piece);
        return sink(piece);
      },
      scan.crc);
  return scan;
}

bool writePacked(const PackOptions& options, const PayloadScan& first, std::string* err) {
  auto out = host::OutputFile::open(options.output, err);
  if (!out) return false;
  const auto header = console::glxHeaderFor(static_cast<std::uint32_t>(first.length), first.crc,
                                            options.needsCoprocessor);
  if (!out->write(console::encodeGlxHeader(header), err)) return false;
  bool written = true;
  const PayloadScan second =
      scanPayload(options.payload, [&](auto piece) { return written = out->write(piece, err); });
  if (!written) return false;
  // The file may have changed since it was first read.
  if (second.length != first.length || second.crc != first.crc) {
    *err = options.payload + " changed while it was read";
    return false;
  }
  return out->commit(err);
}

int pack(const PackOptions& options) {
  std::string why;
  if (!checkPayloadFile(options.payload, &why)) return packFailed(why);
  try {
    const PayloadScan scan = scanPayload(options.payload, [](auto) { return true; });
    if (scan.length > std::numeric_limits<std::uint32_t>::max()) {
      return packFailed(options.payload + " changed while it was read");
    }
    const host::ExecLoader loader;
    const auto verdict = console::checkPayload(scan.head, scan.length, loader);
    if (!verdict.runnable() && !options.force) {
      return packFailed(options.payload + ": " + verdict.reason +
                        " (the intro would stop with error " + std::to_string(verdict.number) +
                        "); --force packs it all the same");
    }
    if (!writePacked(options, scan, &why)) return packFailed(why);
  } catch (const console::RuntimeError& e) {
    return packFailed("cannot read " + options.payload + ": " +
                      console::errorDescription(e.number()));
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
  if (const auto unknown = header.flags & ~console::GlxHeader::kNeedsCoprocessorFlag) {
    flags += "; unknown bits " + hex(unknown, 4) + " (ignored by this run-time)";
  }
  std::printf("flags:              %s  %s\n", hex(header.flags, 4).c_str(), flags.c_str());
}

void printPayload(const console::GlxHeader& header, const console::GlxReader& reader) {
  const bool lengthOk = reader.payloadBytesRead() == header.payloadLength;
  std::printf("payload length:     %u  file holds %llu%s\n", header.payloadLength,
              static_cast<unsigned long long>(reader.payloadBytesRead()),
              lengthOk ? "" : " (mismatch)");
  const bool crcOk = reader.payloadCrc() == header.payloadCrc;
  std::printf("payload CRC-32:     %s  computed %s%s\n", hex(header.payloadCrc, 8).c_str(),
              hex(reader.payloadCrc(), 8).c_str(), crcOk ? "" : " (mismatch)");
}

int invalid(int number, const std::string& why) {
  std::printf("invalid: error %d (%s)\n", number, why.c_str());
  return kFailed;
}

// Checks `path` as chaining does, in the same order, and reports the same error number.
int info(const std::string& path) {
  pc::DiskError error = pc::DiskError::None;
  auto file = host::openHostFile(path, error);
  if (!file) {
    const int number = console::errorNumberFor(error);
    return invalid(number, "cannot open " + path + ": " + console::errorDescription(number));
  }
  std::printf("file:               %s (%llu bytes)\n", path.c_str(),
              static_cast<unsigned long long>(file->size()));
  try {
    console::GlxReader reader(*file, path);
    auto fault = reader.readHeader();
    if (reader.headerBytesRead() < console::kGlxHeaderSize) {
      std::printf("header:             %zu of %zu bytes\n", reader.headerBytesRead(),
                  console::kGlxHeaderSize);
      return invalid(console::glxErrorNumber(fault), std::string(console::glxFaultText(fault)));
    }
    const console::GlxHeader& header = reader.header();
    printHeader(header);
    // Chaining stops at the size before it reads the payload; so does this.
    if (const auto verdict = console::checkPayloadSize(header.payloadLength);
        fault == console::GlxFault::None && !verdict.runnable()) {
      return invalid(verdict.number, verdict.reason);
    }
    // Shown whatever the header's state, so that every mismatch can be seen at once.
    std::vector<std::uint8_t> head;
    const auto payloadFault = reader.readPayload([&](std::span<const std::uint8_t> piece) {
      console::keepHead(head, piece);
      return true;
    });
    if (fault == console::GlxFault::None) fault = payloadFault;
    printPayload(header, reader);
    std::printf("payload:            %s\n", console::describePayload(head).c_str());
    if (fault != console::GlxFault::None) {
      return invalid(console::glxErrorNumber(fault), std::string(console::glxFaultText(fault)));
    }
    const auto verdict = console::checkPayload(head, header.payloadLength, host::ExecLoader());
    if (!verdict.runnable()) return invalid(verdict.number, verdict.reason);
    if (header.needsCoprocessor()) {
      std::printf("valid; on a stand-in PC without a coprocessor: error %d\n",
                  console::err::kNeedsCoprocessor);
      return kValid;
    }
  } catch (const console::RuntimeError& e) {
    return invalid(e.number(),
                   "cannot read " + path + ": " + console::errorDescription(e.number()));
  }
  std::printf("valid\n");
  return kValid;
}

}  // namespace

int main(int argc, char** argv) {
  int exitStatus = 0;
  const auto command = app::parseGlxCommand(argc, argv, &exitStatus);
  if (!command) return exitStatus;
  switch (command->kind) {
    case app::GlxCommand::Kind::Pack:
      return pack(command->pack);
    case app::GlxCommand::Kind::Text:
      return app::runTextConversion(command->textInput, command->textOutput);
    case app::GlxCommand::Kind::Info:
      break;
  }
  return info(command->infoPath);
}

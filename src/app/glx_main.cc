// glx: packs a program into a GLX program file, and shows what a GLX file holds.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "console/dos_files.h"
#include "console/glx_format.h"
#include "console/glx_reader.h"
#include "console/runtime_error.h"
#include "host/atomic_file.h"
#include "host/host_disk.h"

namespace {

constexpr int kValid = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

struct PackOptions {
  std::string payload;
  std::string output;
  bool needsCoprocessor = false;
};

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, static_cast<unsigned>(value));
  return text;
}

int packFailed(const std::string& message) {
  std::cerr << "glx: " << message << "\n";
  return kFailed;
}

// The payload must be a non-empty regular file whose length fits the header's 32 bits.
std::string payloadProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  if (st.st_size == 0) return path + " is empty; there is no program to pack";
  if (static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    return path + " is too large for a GLX file (4 GiB at most)";
  }
  return {};
}

int pack(const PackOptions& options) {
  if (const auto problem = payloadProblem(options.payload); !problem.empty()) {
    return packFailed(problem);
  }
  pc::DiskError error = pc::DiskError::None;
  auto payload = host::openHostFile(options.payload, error);
  if (!payload) {
    return packFailed("cannot read " + options.payload + ": " +
                      console::errorDescription(console::errorNumberFor(error)));
  }
  try {
    host::AtomicFile out(options.output);
    // The header is written last, once the payload's length and CRC are known.
    out.write(std::array<std::uint8_t, console::kGlxHeaderSize>{});
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::uint64_t length = 0;
    std::uint32_t crc = 0;
    for (;;) {
      const std::size_t n = payload->read(chunk.data(), chunk.size(), error);
      if (error != pc::DiskError::None) {
        return packFailed("cannot read " + options.payload + ": " +
                          console::errorDescription(console::errorNumberFor(error)));
      }
      if (n == 0) break;
      const std::span<const std::uint8_t> piece(chunk.data(), n);
      crc = console::crc32Of(piece, crc);
      length += n;
      out.write(piece);
    }
    // The file may have changed since it was checked.
    if (length == 0 || length > std::numeric_limits<std::uint32_t>::max()) {
      return packFailed(options.payload + " changed while it was read");
    }
    const auto header =
        console::glxHeaderFor(static_cast<std::uint32_t>(length), crc, options.needsCoprocessor);
    out.writeAt(0, console::encodeGlxHeader(header));
    out.commit();
  } catch (const std::system_error& e) {
    return packFailed(e.what());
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
  std::printf(
      "flags:              %s  %s\n", hex(header.flags, 4).c_str(),
      header.needsCoprocessor() ? "needs a numeric coprocessor" : "no numeric coprocessor needed");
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
    } else {
      printHeader(reader.header());
      // Shown whatever the header's state, so that every mismatch can be seen at once.
      const auto payloadFault = reader.readPayload([](auto) { return true; });
      if (fault == console::GlxFault::None) fault = payloadFault;
      printPayload(reader.header(), reader);
    }
    if (fault != console::GlxFault::None) {
      return invalid(console::glxErrorNumber(fault), std::string(console::glxFaultText(fault)));
    }
  } catch (const console::RuntimeError& e) {
    return invalid(e.number(),
                   "cannot read " + path + ": " + console::errorDescription(e.number()));
  }
  std::printf("valid\n");
  return kValid;
}

// Exit status for a command line CLI11 refused (2), or 0 for --help.
int usageExit(const CLI::App& app, const CLI::ParseError& e) {
  if (e.get_exit_code() == 0) return app.exit(e);
  std::cerr << "glx: " << e.what() << "\n"
            << "Try 'glx --help' for more information.\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Packs programs into GLX program files and checks GLX files.", "glx"};
  app.require_subcommand(1);

  PackOptions packOptions;
  auto* packCommand = app.add_subcommand(
      "pack", "Writes PAYLOAD (an ELF program or a #! script) as a GLX program file");
  packCommand->add_option("PAYLOAD", packOptions.payload, "The program to pack")->required();
  packCommand->add_option("-o,--output", packOptions.output, "The GLX file to write")->required();
  packCommand->add_flag("--needs-coprocessor", packOptions.needsCoprocessor,
                        "Mark the program as needing a numeric coprocessor");

  std::string infoPath;
  auto* infoCommand = app.add_subcommand(
      "info", "Shows a GLX file's header and whether the file is valid (exit status 0 if so)");
  infoCommand->add_option("FILE", infoPath, "The GLX file to check")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return usageExit(app, e);
  }
  if (packCommand->parsed()) return pack(packOptions);
  return info(infoPath);
}

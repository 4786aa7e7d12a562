#include "app/text_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/command_line.h"
#include "app/output_refusal.h"
#include "app/text_convert.h"
#include "console/shown_text.h"
#include "host/output/output_file.h"
#include "host/posix/posix_io.h"

namespace app {

namespace {

constexpr std::size_t kPiece = 64 * 1024;
// The intro reads 17 lines of at most 32,767 characters: a stream that goes on past this
// many bytes holds nothing more that it reads, and an endless one would fill the disk.
constexpr std::uint64_t kMostStreamBytes = 1 << 20;

int failed(const std::string& message, int status = 1) {
  printError("glx", message);
  return status;
}

// Where the converted text waits until the whole input is known to convert: the output
// itself when it shows nothing before its commit, otherwise an unnamed temporary file,
// copied to the output at the end. Either way memory holds only a piece.
class Spool {
 public:
  // Must come before write and finish. Only a pointer to `out` is kept, so it has to outlive the
  // spool.
  bool open(host::OutputFile& out, std::string* err) {
    out_ = &out;
    if (out.replacesOnCommit()) return true;
    std::FILE* file = std::tmpfile();
    if (file != nullptr) {
      // The duplicate keeps the unnamed file alive after fclose, and starting at 3 keeps it off
      // the standard descriptors.
      spool_.reset(::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 3));
      std::fclose(file);
    }
    if (spool_.valid()) return true;
    *err = host::systemMessage("cannot make a temporary file", errno);
    return false;
  }
  bool write(const std::string& bytes, std::string* err) {
    // No temporary file means that the output itself holds its bytes back until the commit.
    if (!spool_.valid()) return out_->write(std::string_view(bytes), err);
    if (host::writeAll(spool_.get(), bytes, err)) return true;
    *err = "temporary file: " + *err;
    return false;
  }
  // Everything converted goes to the output, which is committed.
  bool finish(std::string* err) {
    if (spool_.valid()) {
      // Writing left the position at the end, so copying from there would find nothing.
      if (::lseek(spool_.get(), 0, SEEK_SET) != 0) {
        *err = host::systemMessage("temporary file", errno);
        return false;
      }
      std::array<char, kPiece> piece;
      for (;;) {
        const auto n = host::readSome(spool_.get(), piece.data(), piece.size());
        if (!n) {
          *err = host::systemMessage("temporary file", errno);
          return false;
        }
        if (*n == 0) break;
        if (!out_->write(std::string_view(piece.data(), *n), err)) return false;
      }
    }
    return out_->commit(err);
  }

 private:
  host::OutputFile* out_ = nullptr;
  host::UniqueFd spool_;
};

// Each refused place on a line of its own, named by the file.
int refused(const std::string& name, const Refusals& refusals) {
  const std::string err = refusals.text();
  std::string message;
  std::size_t start = 0;
  for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
    message += name + ", " + err.substr(start, end - start) + "\n";
  }
  return failed(message + name + ", " + err.substr(start) + "\nnothing written");
}

}  // namespace

int runTextConversion(const std::string& input, const std::string& output) {
  std::string err;
  const std::string name = input == "-" ? "standard input" : console::shownText(input);
  host::UniqueFd owned;
  int fd = STDIN_FILENO;
  if (input != "-") {
    owned.reset(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    if (!owned.valid()) return failed(host::systemMessage("cannot read " + name, errno));
    fd = owned.get();
  }
  auto out = host::OutputFile::open(output, &err);
  if (!out) return failed(err);
  std::vector<ReadFile> read;
  const auto text = regularFileOn(fd);
  if (text) read.push_back({*text, "the text " + name});
  if (const auto refusal = readFileRefusal(*out, read, "glx text")) {
    return failed(*refusal, kUsageError);
  }
  Spool spool;
  if (!spool.open(*out, &err)) return failed(err);

  TextConverter converter;
  std::array<char, kPiece> piece;
  std::string converted;
  for (std::uint64_t total = 0;;) {
    const auto n = host::readSome(fd, piece.data(), piece.size());
    if (!n) return failed(host::systemMessage("cannot read " + name, errno));
    total += *n;
    if (!text && total > kMostStreamBytes) {
      return failed(name + " goes on past " + std::to_string(kMostStreamBytes) +
                    " bytes, more than the intro reads of its 17 lines\nnothing written");
    }
    converted.clear();
    if (*n == 0) {
      converter.finish(&converted);
    } else {
      converter.feed(std::string_view(piece.data(), *n), &converted);
    }
    if (!spool.write(converted, &err)) return failed(err);
    if (*n == 0 || converter.stopped()) break;
  }
  if (converter.refusals().any()) return refused(name, converter.refusals());
  if (!spool.finish(&err)) return failed(err);
  return 0;
}

}  // namespace app

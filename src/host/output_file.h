#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/posix_io.h"

namespace host {

// A file that a picture, a recording or a program file is written to, handled as a careful
// Unix tool does, by what the name stands for:
// - "-" is standard output, and /dev/stdout, /dev/fd/N and /proc/self/fd/N are the
//   descriptor itself, written where it stands;
// - a regular file, or a name that does not exist yet, is written atomically: the bytes go
//   to a temporary file in the same folder that takes the target's place only on commit
//   (an existing file keeps its mode and, where this process may set it, its owner); a
//   run that ends early leaves the target as it was;
// - an existing file that this process may not write is refused; one of another user's
//   that it may write, or one in a folder it may not add to, is written over in place and
//   cut to the new length on commit, so that it keeps its owner (a replacement would be
//   this process's own);
// - a symbolic link is followed and its target written as above;
// - anything else (a character device such as /dev/null, a FIFO, a socket) is opened and
//   written in place, never replaced or removed. Opening a FIFO waits for its reader.
class OutputFile {
 public:
  // Opens `name` for writing (creating the temporary file of a regular one) so that a name
  // that cannot be written is known before anything is shown; nullptr and `err` if not.
  static std::unique_ptr<OutputFile> open(const std::string& name, std::string* err);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool write(std::string_view bytes, std::string* err);
  bool write(std::span<const std::uint8_t> bytes, std::string* err);
  // Flushes what was written and, for a regular file, puts it in the target's place.
  bool commit(std::string* err);

  // The name as the user gave it, for messages.
  const std::string& name() const { return name_; }
  // True for standard output: the intro then keeps its screen off it.
  bool isStandardOutput() const { return standardOutput_; }

 private:
  enum class Kind { InPlace, Atomic, Overwrite };
  OutputFile(std::string name, std::string target, Kind kind, UniqueFd fd, bool owned);

  bool fail(std::string_view what, int error, std::string* err) const;
  bool placeTemporary(std::string* err);

  std::string name_;
  std::string target_;  // the file written, once links are followed
  Kind kind_;
  UniqueFd fd_;
  bool owned_;
  std::string tempPath_;  // a named temporary file, when the unnamed kind is not there
  bool committed_ = false;
  bool standardOutput_ = false;
};

}  // namespace host

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/output/output_path.h"
#include "host/posix/posix_io.h"

namespace host {

// Which file a name stands for: the same pair is the same file, whatever the names.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What the caller knows of the output that the name alone does not say.
struct OutputRules {
  // Pictures and program files: refused on a terminal, which would take their bytes as text
  // and control codes.
  bool binary = false;
  // Standard output was closed when the program started (the /dev/null that replaces
  // it would discard the bytes).
  bool standardOutputClosed = false;
};

// A file that a picture, a recording or a program file is written to, handled as a careful
// Unix tool does, by what the name stands for:
// - "-" is standard output, and /dev/stdout, /dev/fd/N and /proc/self/fd/N are the
//   descriptor itself, written at its current offset; it must be open for writing;
// - a regular file, or a name that does not exist yet, is written atomically: the bytes go
//   to a temporary file in the same folder (an unnamed one, or a short name of its own)
//   that takes the target's place only on commit (an existing file keeps its mode and,
//   where this process may set it, its owner); a run that ends early leaves the target as
//   it was;
// - an existing file that this process may not write is refused; one of another user's
//   that it may write, or one in a folder it may not add to, is written over in place on
//   commit and cut to the new length, so that it keeps its owner (a replacement would be
//   this process's own); the file system's room for the new contents is made before the
//   first byte of the old ones is touched, so that a full disk leaves them as they were;
// - a symbolic link is followed as the kernel's protected-links rule would, whatever the
//   system's setting (see resolveOutputPlace), and its target written as above; the
//   target's folder is opened once and everything after is done relative to it;
// - anything else (a character device such as /dev/null, a FIFO, a socket) is opened and
//   written in place, never replaced or removed. Opening a FIFO waits for its reader. A
//   pipe, a FIFO or a socket (by name or as a descriptor) is written as its reader takes
//   the bytes; one whose reader takes nothing for kMostReaderStallSeconds is given up,
//   so that a reader that never reads holds neither the run nor the hand-over for
//   longer: the write fails, as every later one does.
class OutputFile {
 public:
  static constexpr int kMostReaderStallSeconds = 1;

  // Opens `name` for writing (creating the temporary file of a regular one) so that a name
  // that cannot be written is known before anything is shown; nullptr and `err` if not.
  static std::unique_ptr<OutputFile> open(const std::string& name, const OutputRules& rules,
                                          std::string* err);
  static std::unique_ptr<OutputFile> open(const std::string& name, std::string* err) {
    return open(name, OutputRules{}, err);
  }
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
  // The file that is written, when there is one already (not for a new name).
  std::optional<FileIdentity> existingFile() const { return existing_; }
  // The folder a file written by name is in, and its name there; nothing for a
  // descriptor.
  std::optional<FileIdentity> folder() const { return folderIdentity_; }
  const std::string& fileName() const { return base_; }
  // Nothing written shows before the commit: a temporary file takes the target's place.
  bool replacesOnCommit() const { return kind_ == Kind::Atomic; }
  // Written at its current offset, sharing its bytes with whatever else writes there, as a
  // character device or a socket does: two outputs may go to the same one.
  bool isStream() const { return stream_; }

 private:
  enum class Kind { InPlace, Atomic, Overwrite };
  // What reads the bytes on the other side, where one does.
  enum class Reader { None, Pipe, Socket };
  OutputFile(std::string name, Kind kind, UniqueFd fd);
  static std::unique_ptr<OutputFile> openDescriptor(const std::string& name, int descriptor,
                                                    const OutputRules& rules, std::string* err);
  static std::unique_ptr<OutputFile> openByName(const std::string& name, const OutputPlace& place,
                                                const OutputRules& rules, std::string* err);
  static std::unique_ptr<OutputFile> openTemporary(const std::string& name,
                                                   const OutputPlace& place, std::string* err);
  bool isFile(const struct stat& found);

  bool fail(std::string_view what, int error, std::string* err) const;
  bool placeTemporary(std::string* err);
  bool overwrite(std::string* err);
  void setReader(const struct stat& st);
  bool writeToReader(std::string_view bytes, std::string* err);

  std::string name_;
  Kind kind_;
  UniqueFd fd_;
  UniqueFd folder_;  // the target's folder, for a file written by name
  std::string base_;
  std::string tempName_;  // a named temporary file in folder_, once there is one
  std::string pending_;   // what an overwritten file gets on commit
  std::optional<FileIdentity> existing_;
  std::optional<FileIdentity> folderIdentity_;
  bool committed_ = false;
  bool standardOutput_ = false;
  bool stream_ = false;
  Reader reader_ = Reader::None;
  bool stalled_ = false;  // the reader took nothing for too long: nothing more is written
};

// The report on a picture or recording that ran out of memory: "FILE: not written: out of
// memory". Its file is then never committed, so nothing of it is left.
std::string notWrittenForMemory(const OutputFile& out);
bool isOutOfMemoryReport(std::string_view report);

}  // namespace host

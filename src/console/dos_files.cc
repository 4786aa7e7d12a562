/*
 * Reads text files line by line under file numbers, and turns disk failures into run-time errors.
 * openInput puts a LineReader in the map; atEnd and readLine find it there by number and look at
 * the next byte through peek before taking it. Each reader owns its disk file, so clearing the map
 * in closeAll destroys both.
 */
#include "console/dos_files.h"

#include <optional>
#include <string>

#include "console/runtime_error.h"

namespace console {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFileMark = 26;
constexpr std::size_t kBufferSize = 4096;

}  // namespace

int errorNumberFor(pc::DiskError error) {
  switch (error) {
    case pc::DiskError::None:
      return 0;
    case pc::DiskError::FileNotFound:
      return err::kFileNotFound;
    case pc::DiskError::PathNotFound:
      return err::kPathNotFound;
    case pc::DiskError::AccessDenied:
      return err::kAccessDenied;
    case pc::DiskError::TooManyOpenFiles:
      return err::kTooManyFiles;
    case pc::DiskError::DriveNotReady:
      return err::kDiskNotReady;
    case pc::DiskError::BadName:
      return err::kBadFileName;
    case pc::DiskError::OutOfMemory:
      return err::kOutOfMemory;
  }
  return err::kDiskNotReady;
}

void checkFileName(std::string_view name) {
  if (name.empty()) raise(err::kBadFileName, "empty file name");
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Backslash and dot pass but a colon does not: "DIR\A.TXT" is accepted, "C:A.TXT" refused. The
    // unsigned copy keeps bytes from 128 up from comparing as negative and so below 32.
    if (b < 32 || std::string_view("\"*+,/:;<=>?[]|").find(c) != std::string_view::npos) {
      raise(err::kBadFileName, "bad character in file name");
    }
  }
}

// Reads one open file through a small buffer, so a file of any size costs the same memory.
class DosFiles::LineReader {
 public:
  LineReader(std::unique_ptr<pc::DiskFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}

  // The next byte without taking it; nothing at the file's end.
  std::optional<std::uint8_t> peek() {
    // The buffer starts empty, so the first peek is what first reads the disk.
    if (pos_ == buffer_.size() && !fill()) return std::nullopt;
    return buffer_[pos_];
  }
  // Call this only after peek has returned a byte: it checks nothing, and a position past the
  // buffer's end would no longer equal its size.
  void take() { ++pos_; }
  const std::string& name() const { return name_; }

 private:
  bool fill() {
    if (ended_) return false;
    buffer_.resize(kBufferSize);
    pc::DiskError error = pc::DiskError::None;
    const std::size_t n = file_->read(buffer_.data(), buffer_.size(), error);
    if (error != pc::DiskError::None) raise(errorNumberFor(error), name_);
    buffer_.resize(n);
    pos_ = 0;
    // Only a read of zero bytes means the end; a short read just gives a smaller buffer. Once set,
    // the disk is not asked again.
    if (n == 0) ended_ = true;
    return n > 0;
  }

  std::unique_ptr<pc::DiskFile> file_;
  std::string name_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

DosFiles::DosFiles(RunContext& context) : context_(context) {}

DosFiles::~DosFiles() = default;

void DosFiles::openInput(int fileNumber, std::string_view name) {
  context_.enterService();
  if (fileNumber < 1 || fileNumber > 255) raise(err::kBadFileNumber);
  // This must come before the emplace below, which would leave an existing entry in place and drop
  // the new reader.
  if (files_.count(fileNumber) != 0) raise(err::kFileAlreadyOpen);
  checkFileName(name);
  if (openCount() >= kMaxOpenFiles) raise(err::kTooManyFiles);
  pc::DiskError error = pc::DiskError::None;
  auto file = context_.machine.disk.open(name, error);
  if (!file) raise(errorNumberFor(error), std::string(name));
  files_.emplace(fileNumber, std::make_unique<LineReader>(std::move(file), std::string(name)));
}

DosFiles::LineReader& DosFiles::fileFor(int fileNumber) {
  const auto it = files_.find(fileNumber);
  if (it == files_.end()) raise(err::kBadFileNumber);
  return *it->second;
}

bool DosFiles::atEnd(int fileNumber) {
  context_.enterService();
  // Peeking leaves the byte unread, so repeated calls agree and a readLine after true raises
  // kInputPastEnd.
  const auto next = fileFor(fileNumber).peek();
  return !next || *next == kEndOfFileMark;
}

Text DosFiles::readLine(int fileNumber) {
  context_.enterService();
  LineReader& reader = fileFor(fileNumber);
  auto next = reader.peek();
  if (!next || *next == kEndOfFileMark) raise(err::kInputPastEnd, reader.name());

  Text line;
  bool lastWasStoredLineFeed = false;
  while ((next = reader.peek()) && *next != kEndOfFileMark) {
    const std::uint8_t b = *next;
    // A carriage return right after a stored line feed is data, not a line end: A, 10, 13, B, 13,
    // 10 is one line of four bytes, A, 10, 13, B.
    if (b == kCarriageReturn && !lastWasStoredLineFeed) {
      // All line feeds that follow go too, so 13, 10, 10, X starts the next line at X.
      reader.take();
      while ((next = reader.peek()) && *next == kLineFeed) reader.take();
      break;
    }
    // Checked before adding, so a line of exactly kMaxTextLength bytes is accepted. On the error
    // the bytes already taken are gone from the reader.
    if (line.size() == kMaxTextLength) raise(err::kStringTooLong, reader.name());
    line.push_back(static_cast<char>(b));
    lastWasStoredLineFeed = b == kLineFeed;
    reader.take();
  }
  return line;
}

void DosFiles::closeAll() {
  context_.enterService();
  files_.clear();
}

}  // namespace console

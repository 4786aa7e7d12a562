#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "console/run_context.h"
#include "console/text.h"

namespace console {

// The run-time error number for a disk's failure.
int errorNumberFor(pc::DiskError error);

// Checks a DOS file name before it reaches the disk: empty, or holding a character DOS
// does not allow in names, is error 64.
void checkFileName(std::string_view name);

// Files opened for reading lines, by file number (1-255).
class DosFiles {
 public:
  static constexpr int kMaxOpenFiles = 15;

  explicit DosFiles(RunContext& context);
  ~DosFiles();

  void openInput(int fileNumber, std::string_view name);
  // True when the next byte is 26 (end-of-file mark) or the file is used up.
  bool atEnd(int fileNumber);
  // The bytes before a carriage return, which is dropped with the line feeds right after
  // it; byte 26 and the file's end also end a line. Longer than a text may be is error 15.
  Text readLine(int fileNumber);
  void closeAll();

  int openCount() const { return static_cast<int>(files_.size()); }

 private:
  class LineReader;
  LineReader& fileFor(int fileNumber);

  RunContext& context_;
  std::map<int, std::unique_ptr<LineReader>> files_;
};

}  // namespace console

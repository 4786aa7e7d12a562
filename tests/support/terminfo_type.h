#pragma once

#include <string>

#include "support/temp_dir.h"

namespace testing_support {

// A terminal type of the test's own, compiled with `tic` into a database in a fresh folder
// that TERMINFO can name.
class TerminfoType {
 public:
  // Compiles `source` (terminfo's source format); ok() says whether tic did.
  explicit TerminfoType(const std::string& source);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The folder for TERMINFO.
  const std::string& dir() const { return database_; }

 private:
  TempDir folder_;
  std::string database_;
  std::string error_;
};

// A type named "odd" whose strings are none of the ANSI ones: cursor addressing
// `ESC = row+32 col+32`, `ESC _ n .` to a column, `ESC > n .` and `ESC >` right, `ESC <`
// left, `ESC *` clear, `ESC ~ 0` / `ESC ~ 1` cursor hidden / shown, `ESC & 0` / `ESC & 1`
// autowrap off / on, `ESC ! n F` / `ESC ! n B` colours, `ESC " b|u|k|r` bold, underline,
// blink, reverse, `ESC " U` underline off, `ESC " 0` all off, `ESC (` / `ESC )` in and out of
// its line-drawing set (q x l k m j); automatic margins, eight colours.
extern const char* const kOddTerminfoSource;

}  // namespace testing_support

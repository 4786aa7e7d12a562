#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/text.h"
#include "host/ask/charset.h"
#include "pc/disk.h"

namespace app {

// A line of the intro text as the intro shows it: where its first character goes.
struct PlacedLine {
  int line = 0;
  int row = 0;
  int column = 0;
  console::Text text;
};

// Something a writer of the text should look at. `line` 0 is the file as a whole; `column`
// 0 is the line as a whole.
struct TextFinding {
  int line = 0;
  int column = 0;
  std::string what;
};

struct TextReport {
  bool opened = false;     // the file was there to read
  int linesInFile = 0;     // lines before the file's end, counted past the 17 the intro reads
  bool moreLines = false;  // more lines follow those counted, which were not read
  int stopLine = 0;        // the line the intro stops at with a run-time error; 0: none
  std::vector<PlacedLine> shown;
  std::vector<TextFinding> findings;
};

// How much of the text a check reads.
enum class CheckReach {
  // All of it, to count the lines the intro ignores: a file, which ends.
  WholeText,
  // As far as the intro reads and no further: a stream, which may never end. Whether a line
  // follows the 17th is seen from its first byte; how many follow is not counted.
  AsFarAsTheIntro,
};

// Reads K7.ASC from `disk` by the intro's own rules, without playing: the intro's loader
// fills the intro's text table, the run-time's line reader counts what follows (as far as
// `reach` goes), and what the panel will show is reported line by line.
TextReport checkIntroText(pc::Disk& disk, CheckReach reach = CheckReach::WholeText);

// `intro --check [FILE]`: checks FILE, or the K7.ASC of the current directory, and writes
// the report to `out`, the lines in `charset` as the intro would show them. A FILE
// without a folder is looked up in the current directory as the intro looks up its own
// files (the exact name first, otherwise one that differs only in letter case); "-" is
// standard input, read to its end when it is a file and only as far as the intro reads
// when it is a pipe, a terminal or a device, so that an endless one gets its answer too.
// A standard input that was closed when the program started (`standardInputClosed`) is
// an error, not the empty text of the stand-in opened in its place.
// The exit status: 0 when nothing needs a look, 1 otherwise.
int runTextCheck(const std::optional<std::string>& file, host::Charset charset, std::ostream& out,
                 bool standardInputClosed = false);

}  // namespace app

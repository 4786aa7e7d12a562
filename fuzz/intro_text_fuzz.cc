// Arbitrary bytes as the intro text file: read line by line as the run-time does, loaded
// into the intro's table, and revealed on the title screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime_error.h"
#include "fuzz_check.h"
#include "intro/intro_state.h"
#include "intro/load_intro_text.h"
#include "intro/reveal_sequence.h"
#include "intro/title_screen.h"
#include "screen_bounds_check.h"
#include "support/test_pc.h"

namespace {

using console::RuntimeError;
using fuzzing::require;

constexpr char kFileName[] = "K7.ASC";
constexpr int kTableLines = 17;

struct Lines {
  std::vector<std::string> lines;
  bool tooLong = false;  // reading stopped at a line longer than a text may be
};

// After a line, a carriage return and the line feeds right after it are dropped; byte 26
// and the file's end are left where they are.
std::size_t skipTerminator(const std::string& file, std::size_t pos) {
  if (pos == file.size() || file[pos] == 26) return pos;
  require(file[pos] == '\r', "a line ended without a carriage return, 26 or the file's end");
  ++pos;
  while (pos < file.size() && file[pos] == '\n') ++pos;
  return pos;
}

// Every line must be the file's next bytes, so that lines and terminators account for the
// whole file up to its end or its first 26 left unread.
Lines readAllLines(const std::string& file) {
  testing_support::TestPc pc;
  pc.disk.put(kFileName, file);
  auto& files = pc.runtime.files;
  files.openInput(1, kFileName);
  Lines out;
  std::size_t pos = 0;
  while (!files.atEnd(1)) {
    console::Text line;
    try {
      line = files.readLine(1);
    } catch (const RuntimeError& e) {
      require(e.number() == console::err::kStringTooLong, "unexpected error reading a line");
      require(file.size() - pos > console::kMaxTextLength, "error 15 on a line that fits");
      out.tooLong = true;
      return out;
    }
    require(line.size() <= console::kMaxTextLength, "a line longer than a text may be");
    require(line.find('\x1a') == std::string::npos, "byte 26 inside a line");
    require(file.compare(pos, line.size(), line) == 0, "a line is not the file's next bytes");
    pos = skipTerminator(file, pos + line.size());
    out.lines.push_back(std::move(line));
  }
  require(pos == file.size() || file[pos] == 26, "bytes left unread before the end");
  bool pastEnd = false;
  try {
    files.readLine(1);
  } catch (const RuntimeError& e) {
    pastEnd = e.number() == console::err::kInputPastEnd;
  }
  require(pastEnd, "reading at the end is not error 62");
  return out;
}

std::size_t tableBytes(const Lines& read) {
  std::size_t total = 0;
  const auto n = std::min<std::size_t>(read.lines.size(), kTableLines);
  for (std::size_t i = 0; i < n; ++i) total += read.lines[i].size();
  return total;
}

void checkLoadError(int number, const Lines& read) {
  const bool tooLongInTable = read.tooLong && read.lines.size() < kTableLines;
  if (number == console::err::kStringTooLong) {
    require(tooLongInTable, "error 15 though the table's lines fit");
    require(tableBytes(read) <= console::TextSpace::kCapacity, "error 15 instead of 14");
  } else {
    require(number == console::err::kOutOfStringSpace, "unexpected error loading the text");
    require(tableBytes(read) > console::TextSpace::kCapacity, "error 14 with room to spare");
  }
}

void checkTable(const intro::Intro& intro, const Lines& read) {
  require(!(read.tooLong && read.lines.size() < kTableLines), "a too long line was loaded");
  for (int k = 1; k <= kTableLines; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const std::string expected = i < read.lines.size() ? read.lines[i] : std::string();
    require(intro.text.entry(k) == expected, "a table entry is not the file's line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const Lines read = readAllLines(file);

  testing_support::TestPc pc;
  pc.disk.put(kFileName, file);
  intro::Intro intro(pc.runtime);
  try {
    intro::loadIntroText(intro);
  } catch (const RuntimeError& e) {
    checkLoadError(e.number(), read);
    return 0;
  }
  checkTable(intro, read);

  // Any text at all must reveal without an error and without leaving the screen.
  fuzzing::ScreenBoundsCheck check(pc.runtime);
  intro::drawTitleScreen(intro);
  intro::runReveal(intro);
  fuzzing::checkConsole(pc.runtime.console, pc.machine.video);
  return 0;
}

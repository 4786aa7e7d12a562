// The intro on a terminal, fed broken, hostile and oversized diskette files: it either
// plays and hands over or stops with its run-time error, and never crashes, hangs, grows
// with its input or lets a byte of a file through to the terminal as a control sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/diskette.h"
#include "support/files.h"
#include "support/glx_file.h"
#include "support/programs.h"
#include "support/pty_run.h"
#include "support/stray_control.h"

namespace {

using testing_support::glxFile;
using testing_support::kQuietProgram;
using testing_support::writeFile;

constexpr long kMemoryLimitKiB = 64 * 1024;
constexpr int kPlays = 0;

// Intro text that tries every way a file's bytes could take over a terminal: a screen
// clear, a window title, C1 controls raw (octal 233 is CSI) and as UTF-8, bell, backspace,
// NUL, a terminal reset, a device control string, delete; also a form feed, which the PC's
// console acts on, and a carriage return that a line feed before it keeps in the line.
const std::vector<std::string> kHostileLines{
    "Plain first line",
    "\x1b[2J clears the screen",
    "\x1b]0;stolen title\x07 sets the title",
    "\23331m C1 CSI, \2350;C1 OSC\234, \xc2\x9b UTF-8 C1",
    "bell\x07 back\x08space",
    std::string("nul\0byte", 8),
    "line feed\n\rthen carriage return",
    "\033c resets the terminal",
    "\x1bP device control \x1b\\",
    "delete\x7f and tab\there",
    "form feed\x0c clears the PC screen",
};

std::string hostileText() {
  std::string text;
  for (const auto& line : kHostileLines) text += line + "\r\n";
  return text;
}

std::string randomBytes(unsigned seed, std::size_t size) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Whether `err` starts with the run-time's report of error `number`, as in
// "intro: Error 53  at pgm-ctr: 2 ".
bool reportsError(const std::string& err, int number) {
  const std::string start = "intro: Error " + std::to_string(number) + "  at pgm-ctr: ";
  const std::string line = err.substr(0, err.find('\n'));
  if (!line.starts_with(start) || !line.ends_with(' ')) return false;
  const std::string counter = line.substr(start.size(), line.size() - start.size() - 1);
  return !counter.empty() && counter.find_first_not_of("0123456789") == std::string::npos;
}

struct Row {
  const char* what;
  std::function<void(const Diskette&)> prepare;
  int error;  // kPlays: plays and hands over
};

TEST(BadInput, EachFileEitherPlaysOrStopsWithItsErrorWithoutTakingOverTheTerminal) {
  const std::string noCr(1 << 20, 'A');
  const std::vector<Row> rows{
      {"hostile intro text", [](const Diskette&) {}, kPlays},
      {"K7.ASC missing", [](const Diskette& d) { d.remove("K7.ASC"); }, 53},
      {"K7.ASC a folder", [](const Diskette& d) { d.makeFolder("K7.ASC"); }, 75},
      {"K7.ASC a named pipe", [](const Diskette& d) { d.makeFifo("K7.ASC"); }, 75},
      {"K7.ASC empty", [](const Diskette& d) { writeFile(d.path("K7.ASC"), ""); }, kPlays},
      // Seed 1992: carriage returns come every few hundred bytes, so no line is too long.
      {"K7.ASC random bytes",
       [](const Diskette& d) { writeFile(d.path("K7.ASC"), randomBytes(1992, 1 << 16)); }, kPlays},
      {"K7.ASC 50 MiB on one line", [&](const Diskette& d) { d.writeRepeated("K7.ASC", noCr, 50); },
       15},
      {"K7.ASC a million short lines",
       [](const Diskette& d) { d.writeRepeated("K7.ASC", "short line\r\n", 1000000); }, kPlays},
      {"k7.asc in lower case",
       [](const Diskette& d) { std::filesystem::rename(d.path("K7.ASC"), d.path("k7.asc")); },
       kPlays},
      {"MAIN.GLX missing", [](const Diskette& d) { d.remove("MAIN.GLX"); }, 53},
      {"MAIN.GLX a folder", [](const Diskette& d) { d.makeFolder("MAIN.GLX"); }, 75},
      {"MAIN.GLX a named pipe", [](const Diskette& d) { d.makeFifo("MAIN.GLX"); }, 75},
      {"MAIN.GLX header cut short",
       [](const Diskette& d) { std::filesystem::resize_file(d.path("MAIN.GLX"), 10); }, 204},
      {"MAIN.GLX payload cut short",
       [](const Diskette& d) { std::filesystem::resize_file(d.path("MAIN.GLX"), 20); }, 205},
      {"MAIN.GLX bad signature", [](const Diskette& d) { d.patchMain(0, "GLZ"); }, 204},
      {"MAIN.GLX other compatibility word",
       [](const Diskette& d) { writeFile(d.path("MAIN.GLX"), glxFile(kQuietProgram, 0x0002)); },
       203},
      {"MAIN.GLX CRC mismatch", [](const Diskette& d) { d.patchMain(20, "#"); }, 205},
      {"MAIN.GLX claims a huge payload",
       [](const Diskette& d) { d.patchMain(8, "\xf0\xff\xff\xff"); }, 205},
      {"MAIN.GLX payload not a program",
       [](const Diskette& d) {
         writeFile(d.path("MAIN.GLX"), glxFile(randomBytes(7, 4096).replace(0, 2, "MZ")));
       },
       204},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Diskette diskette(kQuietProgram, hostileText());
    row.prepare(diskette);
    PtyProcess intro({kIntro, "--instant"}, diskette.dir());
    const ProcessEnd end = intro.wait(kRunLimitSeconds);

    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.signal, 0);
    EXPECT_LT(end.maxRssKiB, kMemoryLimitKiB);
    EXPECT_EQ(testing_support::findStrayControl(intro.output()), "");
    EXPECT_EQ(intro.output().find("\x1b]"), std::string::npos);
    const bool handedOver = diskette.handedOver();
    if (row.error == kPlays) {
      EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
      EXPECT_TRUE(handedOver);
    } else {
      EXPECT_EQ(end.exitStatus, 1);
      EXPECT_FALSE(handedOver);
      EXPECT_TRUE(reportsError(intro.errorOutput(), row.error)) << intro.errorOutput();
    }
  }
}

}  // namespace

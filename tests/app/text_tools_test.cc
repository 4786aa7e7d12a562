// glx text and intro --check as their users run them: files in a folder, exit statuses,
// messages, and a refused text that leaves the target as it was.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/own_devices.h"
#include "support/programs.h"
#include "support/raw_control.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/wait_limit.h"

namespace {

using testing_support::kGlx;
using testing_support::kIntro;
using testing_support::ProcessRun;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::writeFile;

// The locale the texts are shown in unless a case says otherwise: the system's may be any.
const std::string kUtf8Locale = "LC_ALL=C.UTF-8";

class TextTools : public ::testing::Test {
 protected:
  ProcessRun run(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input = "") {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, dir.dir(), {kUtf8Locale}, input);
  }
  testing_support::TempDir dir;
};

TEST_F(TextTools, ATextConvertedByGlxIsOneTheIntroShowsInFull) {
  writeFile(dir.path("welcome.txt"),
            "Welkom, caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"
            "tweede regel\n");
  ProcessRun run1 = run(kGlx, {"text", "welcome.txt", "-o", "k7.asc"});
  // Stops here on failure, since the check below needs the file this run writes.
  ASSERT_EQ(run1.exitStatus, 0) << run1.err;
  // The two UTF-8 bytes of the accented letter become the single byte 0x82, and each three-byte
  // box character becomes one byte as well.
  EXPECT_EQ(readFile(dir.path("k7.asc")), "Welkom, caf\x82 \xc9\xcd\xbb\r\ntweede regel\r\n");

  // Found as DOS finds K7.ASC, whatever its letter case.
  const ProcessRun check = run(kIntro, {"--check"});
  EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
  EXPECT_EQ(
      check.out,
      "K7.ASC: 2 lines, 2 shown\n"
      "  line 1   row 4   column 16  Welkom, caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"
      "  line 2   row 5   column 16  tweede regel\n"
      "nothing to look at: every line stays in the panel\n");
}

TEST_F(TextTools, GlxTextReadsAndWritesTheStandardStreams) {
  const ProcessRun piped = run(kGlx, {"text", "-", "-o", "-"}, "a\nb\n");
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out, "a\r\nb\r\n");

  // A device is written in place, never replaced: the run's own null device, and its
  // standard error would say if it were gone.
  writeFile(dir.path("in.txt"), "a\n");
  const std::string null = testing_support::ownDevice(dir, "null");
  const ProcessRun toNull = run(kGlx, {"text", "in.txt", "-o", null});
  EXPECT_EQ(toNull.exitStatus, 0) << toNull.err;
  EXPECT_EQ(toNull.err, "");
  EXPECT_TRUE(std::filesystem::is_character_file(null));
}

TEST_F(TextTools, ARefusedTextNamesItsPlaceAndLeavesTheTargetAlone) {
  writeFile(dir.path("K7.ASC"), "old\r\n");
  writeFile(dir.path("euro.txt"), "prijs:\n  10 \xe2\x82\xac\n\xc5\x93\n");
  const ProcessRun refused = run(kGlx, {"text", "euro.txt", "-o", "K7.ASC"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err,
            "glx: euro.txt, line 2, column 6: U+20AC (\xe2\x82\xac) has no code page 437 "
            "character\n"
            "glx: euro.txt, line 3, column 1: U+0153 (\xc5\x93) has no code page 437 "
            "character\n"
            "glx: nothing written\n");
  EXPECT_EQ(readFile(dir.path("K7.ASC")), "old\r\n");

  const ProcessRun missing = run(kGlx, {"text", "nothing.txt", "-o", "K7.ASC"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.err.find("cannot read nothing.txt"), std::string::npos) << missing.err;
}

// A character that a terminal would act on is named by its number, never echoed.
TEST_F(TextTools, GlxTextNamesAHostileCharacterByItsNumberOnly) {
  writeFile(dir.path("K7.ASC"), "old\r\n");
  writeFile(dir.path("bidi\x1b[6n.txt"),
            "gif.\xe2\x80\xaetxt\n"
            "csi \xc2\x9b"
            "6n\n");
  const ProcessRun refused = run(kGlx, {"text", "bidi\x1b[6n.txt", "-o", "K7.ASC"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err,
            "glx: bidi\\x1B[6n.txt, line 1, column 5: U+202E has no code page 437 character\n"
            "glx: bidi\\x1B[6n.txt, line 2, column 5: U+009B has no code page 437 character\n"
            "glx: nothing written\n");
  EXPECT_EQ(testing_support::findRawControl(refused.err), "");
  EXPECT_EQ(readFile(dir.path("K7.ASC")), "old\r\n");
}

// The text is read while its conversion is written: refused by any name that leads to it.
TEST_F(TextTools, GlxTextNeverWritesOverItsInput) {
  const std::string text = "a\n";
  writeFile(dir.path("in.txt"), text);
  std::filesystem::create_symlink("in.txt", dir.path("link.txt"));
  struct Case {
    std::string command;
    std::string err;
  };
  const std::vector<Case> cases{
      {"text in.txt -o in.txt", "glx: in.txt: is the text in.txt, which glx text reads\n"},
      {"text in.txt -o link.txt", "glx: link.txt: is the text in.txt, which glx text reads\n"},
      {"text - -o in.txt < in.txt",
       "glx: in.txt: is the text standard input, which glx text reads\n"},
      {"text - -o - < in.txt >> in.txt",
       "glx: -: is the text standard input, which glx text reads\n"},
  };
  for (const auto& c : cases) {
    const ProcessRun refused =
        runProcess({"/bin/sh", "-c", "exec \"$0\" " + c.command, kGlx}, dir.dir());
    EXPECT_EQ(refused.exitStatus, 2) << c.command;
    EXPECT_EQ(refused.err, c.err) << c.command;
    EXPECT_EQ(readFile(dir.path("in.txt")), text) << c.command;
  }
}

TEST_F(TextTools, CheckTellsWhatNeedsALookWithStatus1) {
  writeFile(dir.path("unix.txt"), "one\ntwo\n");
  const ProcessRun unix = run(kIntro, {"--check", "unix.txt"});
  EXPECT_EQ(unix.exitStatus, 1);
  EXPECT_NE(unix.out.find("unix.txt: the file reads as one line"), std::string::npos) << unix.out;
  EXPECT_NE(unix.out.find("glx text"), std::string::npos) << unix.out;

  // The folder holds only unix.txt, so the default name is not found. The error is the check's
  // result and therefore comes on standard output.
  const ProcessRun missing = run(kIntro, {"--check"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.out, "K7.ASC: the intro stops with error 53 (File not found)\n");

  // A check plays nothing, so it writes no pictures and no recording.
  for (const auto& [option, file] : {std::pair<std::string, std::string>{"--screenshot", "a.png"},
                                     {"--gif", "a.gif"},
                                     {"--record", "a.cast"}}) {
    // K7.ASC is still missing, which alone would give status 1; status 2 shows that the options
    // are refused instead.
    const ProcessRun withOutput = run(kIntro, {"--check", option, file});
    EXPECT_EQ(withOutput.exitStatus, 2) << option;
    EXPECT_NE(withOutput.err.find("--check plays nothing"), std::string::npos) << withOutput.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path(file))) << option;
  }
}

// An endless input: the first line too long to read ends it, in a few pieces' memory.
TEST_F(TextTools, GlxTextStopsAnEndlessLineAndWritesNothing) {
  writeFile(dir.path("K7.ASC"), "old\r\n");
  const std::string stop =
      "line 1, column 32768: the line goes on past 32767 characters, more than the intro reads "
      "(error 15)\nglx: nothing written\n";
  const std::string zero = testing_support::ownDevice(dir, "zero");
  const ProcessRun device = run(kGlx, {"text", zero, "-o", "K7.ASC"});
  EXPECT_EQ(device.exitStatus, 1);
  EXPECT_TRUE(device.err.ends_with("glx: " + zero + ", " + stop)) << device.err.substr(0, 300);
  EXPECT_EQ(device.err.rfind("glx: " + zero + ", line 1, column 1: control character U+0000", 0),
            0u);
  const ProcessRun pipe = runProcess(
      {"/bin/sh", "-c", "tr '\\0' x < \"$1\" | \"$0\" text - -o K7.ASC", kGlx, zero}, dir.dir());
  EXPECT_EQ(pipe.exitStatus, 1);
  EXPECT_EQ(pipe.err, "glx: standard input, " + stop);
  EXPECT_EQ(readFile(dir.path("K7.ASC")), "old\r\n");
}

// intro --check as the intro reads: an explicit name in the current folder is looked up as
// the intro looks up K7.ASC, "-" is standard input, an empty name is no name, the lines
// come in the locale's character set, and a stop says where it is.
TEST_F(TextTools, CheckFindsReadsAndShowsAsTheIntroDoes) {
  writeFile(dir.path("k7.asc"), "Welkom, caf\x82 \xc9\xcd\xbb\r\ntweede regel\r\n");
  std::string tooMuch;
  for (const char fill : {'a', 'b', 'c'}) tooMuch += std::string(32767, fill) + "\r\n";
  for (int i = 4; i <= 17; ++i) tooMuch += "line " + std::to_string(i) + "\r\n";
  writeFile(dir.path("full.asc"), tooMuch);
  const std::string utf8Line =
      "  line 1   row 4   column 16  Welkom, caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string input;
    int status;
    std::string out;  // its start
    std::string err;
  };
  const std::vector<Case> cases{
      {{"--check", "K7.ASC"}, {kUtf8Locale}, "", 0, "K7.ASC: 2 lines, 2 shown\n" + utf8Line, ""},
      {{"--check", "./K7.ASC"}, {}, "", 1, "", ""},  // a path is the system's name
      {{"--check", "-"},
       {kUtf8Locale},
       "one\r\ntwo\r\n",
       0,
       "standard input: 2 lines, 2 shown\n  line 1   row 4   column 16  one\n",
       ""},
      {{"--check", ""}, {}, "", 2, "", "intro: --check: an empty file name\n"},
      {{"--check"},
       {"LC_ALL=C"},
       "",
       0,
       "K7.ASC: 2 lines, 2 shown\n  line 1   row 4   column 16  Welkom, cafe +=+\n",
       ""},
      {{"--check", "--charset", "ascii"},
       {"LC_ALL=C.UTF-8"},
       "",
       0,
       "K7.ASC: 2 lines, 2 shown\n  line 1   row 4   column 16  Welkom, cafe +=+\n",
       ""},
      {{"--check", "full.asc"},
       {},
       "",
       1,
       "full.asc: 17 lines; the intro stops at line 3 and shows none\n"
       "line 3: the intro stops with error 14 (Out of string space)\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> argv{kIntro};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessRun check = runProcess(argv, dir.dir(), c.env, c.input);
    EXPECT_EQ(check.exitStatus, c.status) << check.out << check.err;
    EXPECT_EQ(check.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(check.err, c.err);
  }
}

// Bytes of the text show as the glyphs the PC shows for them, the file's name with escapes:
// neither retitles the window or makes the terminal type, in any character set.
// A standard input closed as the program starts is named as such, as glx names it, and never
// taken for an empty text that has nothing to look at.
TEST_F(TextTools, CheckOfAClosedStandardInputIsAnError) {
  const ProcessRun check =
      runProcess({"/bin/sh", "-c", "exec \"$0\" --check - <&-", kIntro}, dir.dir());
  EXPECT_EQ(check.exitStatus, 1) << check.out << check.err;
  EXPECT_EQ(check.out, "standard input: cannot be read: it is closed\n");
  const ProcessRun info = runProcess({"/bin/sh", "-c", "exec \"$0\" info - <&-", kGlx}, dir.dir());
  EXPECT_EQ(info.exitStatus, 1) << info.out << info.err;
  EXPECT_NE(info.out.find("cannot open standard input"), std::string::npos) << info.out;
}

TEST_F(TextTools, CheckShowsNothingThatActsOnTheTerminal) {
  const std::string codes =
      "\x1b]2;title\x07\x1b[6n\x9b"
      "6n\x7f";
  const std::string shown = "\\x1B]2;title\\x07\\x1B[6n\\x9B6n\\x7F";
  writeFile(dir.path("t" + codes + ".asc"), codes + "\r\n" + codes + "\r\n");
  const std::vector<std::pair<std::string, std::string>> names{
      {"t" + codes + ".asc", "t" + shown + ".asc: 2 lines, 2 shown\n"},
      {"none" + codes, "none" + shown + ": the intro stops with error 53"},
  };
  for (const char* charset : {"utf-8", "acs", "ascii"}) {
    for (const auto& [name, start] : names) {
      const ProcessRun check = run(kIntro, {"--check", name, "--charset", charset});
      EXPECT_EQ(check.exitStatus, 1) << charset;
      EXPECT_EQ(check.out.substr(0, start.size()), start) << charset;
      EXPECT_EQ(testing_support::findRawControl(check.out + check.err), "")
          << charset << ": " << check.out;
    }
  }
}

// Standard input that is a pipe or a device is read only as far as the intro reads, so
// that an endless one gets its answer too (the test waits for the check to end); a file
// is still read to its end, to count the lines the intro ignores.
TEST_F(TextTools, CheckAnswersAnEndlessInputWhereTheIntroStopsReading) {
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += "line " + std::to_string(i) + "\r\n";
  writeFile(dir.path("forty.asc"), forty);
  const std::string tooLong =
      "standard input: the intro stops at line 1 and shows none\n"
      "line 1: the intro stops with error 15 (String too long)\n";
  const std::string ignored =
      "line 18: this line and those after it are ignored: the intro stops reading after line "
      "17, and so does the check\n";
  const std::string check = "\"$0\" --check -";
  struct Case {
    std::string command;
    std::string first;  // the first line of the report
    std::string last;   // and its last
  };
  const std::vector<Case> cases{
      // Line feeds without a carriage return: one line too long to read.
      {"yes '' | " + check, tooLong, tooLong},
      {"yes 'a line' | tr '\\n' '\\r' | " + check, "standard input: more than 17 lines, 16 shown\n",
       ignored},
      {"tr '\\0' x < /dev/zero | " + check, tooLong, tooLong},
      {check + " < /dev/zero", tooLong, tooLong},
      // The line reader skips every line feed after a carriage return: the check stops.
      {"{ printf 'x\\r'; yes ''; } | " + check, "standard input: 1 line, 1 shown\n",
       "standard input: only its first 1048576 bytes are read: they end in line feeds after a "
       "carriage return, which the intro reads through however many come, so what follows is "
       "not checked\n"},
      {"cat forty.asc | " + check, "standard input: more than 17 lines, 16 shown\n", ignored},
      {check + " < forty.asc", "standard input: 40 lines, 16 shown\n",
       "line 18: lines 18-40 are ignored: the intro stops reading after line 17\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const ProcessRun run = runProcess({"/bin/sh", "-c", c.command, kIntro}, dir.dir());
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.out.substr(0, c.first.size()), c.first);
    ASSERT_GE(run.out.size(), c.last.size());
    EXPECT_EQ(run.out.substr(run.out.size() - c.last.size()), c.last);
    EXPECT_EQ(run.err, "");
  }
}

// Writes all of `bytes` to `fd`; false when a write fails (the reader has gone).
bool writeWhole(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// An endless stream whose pieces end exactly at the 1 MiB the check reads of it: the check
// still finds that more comes, and says that only the first 1,048,576 bytes are read. The
// first MiB is sent, and the test waits until the pipe holds none of it (so that no read
// took a byte past it) before line feeds follow, until the check stops reading.
TEST_F(TextTools, CheckOfAStreamWhosePiecesEndAtTheLimitSaysOnlyItsStartIsRead) {
  constexpr std::size_t kLimit = 1 << 20;
  constexpr std::size_t kMostSent = std::size_t{64} << 20;  // ends the feed of a check that hangs
  const auto feed = [&](int fd) {
    ASSERT_TRUE(writeWhole(fd, "x\r" + std::string(kLimit - 2, '\n')));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
          int queued = 0;
          return ::ioctl(fd, FIONREAD, &queued) == 0 && queued == 0;
        },
        60));
    const std::string more(64 * 1024, '\n');
    for (std::size_t sent = 0; sent < kMostSent && writeWhole(fd, more); sent += more.size()) {
    }
  };
  const ProcessRun check =
      testing_support::runWithInputPipe({kIntro, "--check", "-"}, dir.dir(), feed, {kUtf8Locale});
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_EQ(check.out,
            "standard input: 1 line, 1 shown\n"
            "  line 1   row 4   column 16  x\n"
            "standard input: only its first 1048576 bytes are read: they end in line feeds after "
            "a carriage return, which the intro reads through however many come, so what "
            "follows is not checked\n");
  EXPECT_EQ(check.err, "");
}

// Output that cannot be written is an error, as it is for the system's own tools.
TEST_F(TextTools, AWriteErrorOnStandardOutputIsReported) {
  writeFile(dir.path("K7.ASC"), "one\r\n");
  writeFile(dir.path("payload"), "#!/bin/sh\n");
  ASSERT_EQ(run(kGlx, {"pack", "payload", "-o", "M.GLX"}).exitStatus, 0);
  const std::string fullDevice = testing_support::ownDevice(dir, "full");
  struct Case {
    std::string program;
    std::string args;
    const char* err;
  };
  const std::vector<Case> cases{
      {kIntro, "--help", "intro: write error: No space left on device\n"},
      {kIntro, "--version", "intro: write error: No space left on device\n"},
      {kIntro, "--check", "intro: write error: No space left on device\n"},
      {kGlx, "--help", "glx: write error: No space left on device\n"},
      {kGlx, "info M.GLX", "glx: write error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ProcessRun full = runProcess(
        {"/bin/sh", "-c", "exec \"$0\" " + c.args + " > \"$1\"", c.program, fullDevice}, dir.dir());
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.err, c.err);
  }
}

}  // namespace

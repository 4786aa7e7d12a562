// The glx tool as its users run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/glx_file.h"
#include "support/own_devices.h"
#include "support/programs.h"
#include "support/raw_control.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::kGlx;
using testing_support::ProcessRun;
using testing_support::runProcess;

using testing_support::readFile;
using testing_support::writeFile;

// Takes the text by value, so dropping the final newline leaves the caller's string alone. Just
// one newline goes: "a\nvalid\n" gives "valid", while a text ending in a blank line gives "". With
// no newline left, rfind returns npos, and npos + 1 wraps to 0, so the whole text comes back.
std::string lastLine(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

// gtest builds a new fixture for each test, so every test starts with an empty folder of its own.
// glx() runs the tool in that folder, which is why the arguments can use bare names such as
// "payload", while path() gives the test the full name of the same file.
class GlxTool : public ::testing::Test {
 protected:
  // On devices of the run's own where they can be had: a payload named /dev/... that glx
  // wrongly wrote could replace only the run's device. (A target named /dev/... is left to
  // the cases that need the system's names.)
  ProcessRun glx(std::vector<std::string> args) {
    // The program's own path goes first, so that callers write just the arguments; args is a copy,
    // so a case table's vector is not changed.
    args.insert(args.begin(), kGlx);
    return runProcess(testing_support::withOwnDevicesIfAny(args), temp_.dir());
  }
  std::string path(const std::string& name) const { return temp_.path(name); }

  testing_support::TempDir temp_;
};

TEST_F(GlxTool, PackWritesTheHeaderThenThePayload) {
  std::string payload(200 * 1024, '\0');  // more than one read piece
  // 253 shares no factor with a power of two, so the pattern does not line up with read pieces of
  // such a size: byte 65536 holds 9, not 0. A piece lost, repeated or swapped therefore changes
  // the contents.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 253);
  // The script line is exactly ten bytes, so the payload keeps its length. It is needed because
  // pack, without --force, refuses bytes that are neither a program nor a script.
  payload.replace(0, 10, "#!/bin/sh\n");
  writeFile(path("payload"), payload);
  // Both rounds write OUT.GLX, so the second also shows that pack replaces a file that is already
  // there.
  for (const bool coprocessor : {false, true}) {
    std::vector<std::string> args{"pack", "payload", "-o", "OUT.GLX"};
    if (coprocessor) args.push_back("--needs-coprocessor");
    const ProcessRun run = glx(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string expected = testing_support::glxFile(payload, 1, coprocessor ? 1 : 0);
    // Compared inside EXPECT_TRUE, so that a failure does not print two strings of 200 KiB.
    EXPECT_TRUE(readFile(path("OUT.GLX")) == expected) << "coprocessor " << coprocessor;
  }
}

TEST_F(GlxTool, InfoGivesTheVerdictAndExitStatus) {
  writeFile(path("payload"), "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(glx({"pack", "payload", "-o", "GOOD.GLX"}).exitStatus, 0);
  const std::string good = readFile(path("GOOD.GLX"));
  // Overwrites bytes in place in a fresh copy, so the length stays right and just the check on
  // those bytes can object. Offset 5 is the high byte of the little-endian compatibility word:
  // patched(5, "\x01") turns 0x0001 into 0x0101.
  auto patched = [&](std::size_t at, const std::string& bytes) {
    std::string file = good;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  struct Case {
    const char* what;
    std::string file;
    int status;
    std::string verdict;
  };
  // The header takes 16 bytes, so offset 18 is the payload's third byte and the damaged script
  // begins "#!?bin/sh". A byte missing or added would upset the CRC as well, but the length is
  // checked earlier and so gives the verdict.
  const std::vector<Case> cases{
      {"good", good, 0, "valid"},
      {"short header", good.substr(0, 9), 1, "invalid: error 204 (header shorter than 16 bytes)"},
      {"bad signature", patched(0, "XLX"), 1, "invalid: error 204 (bad signature)"},
      {"other word", patched(5, "\x01"), 1,
       "invalid: error 203 (compatibility word does not match this run-time)"},
      {"one byte missing", good.substr(0, good.size() - 1), 1,
       "invalid: error 205 (payload length does not match the file)"},
      {"one byte more", good + "\n", 1,
       "invalid: error 205 (payload length does not match the file)"},
      {"damaged payload", patched(18, "?"), 1, "invalid: error 205 (CRC mismatch)"},
  };
  for (const auto& c : cases) {
    writeFile(path("CHECK.GLX"), c.file);
    const ProcessRun run = glx({"info", "CHECK.GLX"});
    EXPECT_EQ(run.exitStatus, c.status) << c.what;
    EXPECT_EQ(lastLine(run.out), c.verdict) << c.what << "\n" << run.out;
  }
}

TEST_F(GlxTool, InfoShowsTheStoredAndTheActualValues) {
  writeFile(path("payload"), "#!/bin/sh\n");
  ASSERT_EQ(glx({"pack", "payload", "-o", "M.GLX", "--needs-coprocessor"}).exitStatus, 0);
  // The header still says 10 payload bytes while 13 now follow it, so the length and the CRC both
  // disagree.
  writeFile(path("M.GLX"), readFile(path("M.GLX")) + "xyz");
  const std::string out = glx({"info", "M.GLX"}).out;
  EXPECT_NE(out.find("47 4c 58 1a  ok"), std::string::npos) << out;
  EXPECT_NE(out.find("0x0001  matches"), std::string::npos) << out;
  EXPECT_NE(out.find("needs a numeric coprocessor"), std::string::npos) << out;
  EXPECT_NE(out.find("10  file holds 13 (mismatch)"), std::string::npos) << out;
  // The CRC-32 of "#!/bin/sh\n", and of the 13 bytes the file holds.
  EXPECT_NE(
      out.find("(mismatch)\npayload CRC-32:     0x04fb9d1d  computed 0x11f05583 (mismatch)\n"),
      std::string::npos)
      << out;

  // The right length, one byte changed: only the CRC differs; and a good file.
  std::string file = readFile(path("M.GLX")).substr(0, 26);
  // The cut to 26 bytes keeps the 16 of the header and the 10 of the payload, which removes "xyz"
  // again. Offset 18 is the first slash of "#!/bin/sh".
  file[18] = '?';
  writeFile(path("M.GLX"), file);
  const std::string damaged = glx({"info", "M.GLX"}).out;
  // The newline straight after "file holds 10" matters: it shows that the length line carries no
  // "(mismatch)".
  EXPECT_NE(damaged.find("payload length:     10  file holds 10\n"
                         "payload CRC-32:     0x04fb9d1d  computed 0x7840ac36 (mismatch)\n"),
            std::string::npos)
      << damaged;
  // Putting the slash back restores the packed file, so the stored and computed CRC must agree
  // again.
  file[18] = '/';
  writeFile(path("M.GLX"), file);
  const std::string good = glx({"info", "M.GLX"}).out;
  EXPECT_NE(good.find("payload CRC-32:     0x04fb9d1d  computed 0x04fb9d1d\n"), std::string::npos)
      << good;
}

// Every check is listed, in the order the intro makes them, and the verdict is the first
// that failed: the error the intro stops with.
TEST_F(GlxTool, InfoListsEveryCheckAndGivesTheFirstFailure) {
  writeFile(path("payload"), "#!/nonexistent\n");
  // Without --force pack would refuse this payload, as its interpreter does not exist.
  ASSERT_EQ(glx({"pack", "payload", "-o", "M.GLX", "--force"}).exitStatus, 0);
  std::string file = readFile(path("M.GLX"));
  file[1] = 'X';                // the signature
  // The last byte is the newline, so this hits the final "t" of the interpreter's name. That is
  // why the program check below reports /nonexistenX: it reads the damaged payload even though the
  // signature and the CRC have already failed.
  file[file.size() - 2] = 'X';  // the payload, so its CRC
  writeFile(path("M.GLX"), file);
  const ProcessRun run = glx({"info", "M.GLX"});
  EXPECT_EQ(run.exitStatus, 1);
  // One unbroken string is searched for, so a check that is missing, added or out of order fails
  // the test, not just a wrong result.
  EXPECT_NE(run.out.find("checks, in the intro's order:\n"
                         "  header              ok\n"
                         "  signature           error 204: bad signature\n"
                         "  compatibility word  ok\n"
                         "  file length         ok\n"
                         "  coprocessor         ok\n"
                         "  program size        ok\n"
                         "  memory              ok\n"
                         "  payload             error 205: CRC mismatch\n"
                         "  program             error 53: the script's interpreter /nonexistenX "
                         "is not there\n"
                         "invalid: error 204 (bad signature)\n"),
            std::string::npos)
      << run.out;
}

TEST_F(GlxTool, PackRefusesWhatIsNoProgramAndLeavesTheTargetAlone) {
  writeFile(path("empty"), "");
  std::filesystem::create_directory(path("folder"));
  for (const char* payload : {"empty", "folder", "missing", "/dev/null"}) {
    // Written afresh in each round, so damage done in one round cannot pass for damage in the
    // next.
    writeFile(path("OLD.GLX"), "old contents");
    const ProcessRun run = glx({"pack", payload, "-o", "OLD.GLX"});
    EXPECT_EQ(run.exitStatus, 1) << payload;
    EXPECT_NE(run.err.find(payload), std::string::npos) << payload << ": " << run.err;
    EXPECT_EQ(readFile(path("OLD.GLX")), "old contents") << payload;
  }
  // The folder's listing shows that a refused pack leaves no half-written file behind and does not
  // create "missing".
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.dir())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no set order. After sorting, capitals come before small
  // letters, hence OLD.GLX first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.GLX", "empty", "folder"}));
}

// A pack onto its own payload would leave no program: refused by every name that leads to
// it, with --force too, before anything is written.
TEST_F(GlxTool, PackNeverWritesOverItsPayload) {
  std::filesystem::copy_file("/bin/true", path("prog"));
  std::filesystem::create_directory(path("folder"));
  std::filesystem::create_symlink("prog", path("link"));
  std::filesystem::create_hard_link(path("prog"), path("hard"));
  const std::string program = readFile(path("prog"));
  ASSERT_FALSE(program.empty());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each err is the beginning of the message, so later rows can stop early. The rows reach one
  // file by its own name, a symbolic link, a hard link, a path through another folder and an open
  // descriptor, so comparing names as text would not be enough.
  const std::vector<Case> cases{
      {{"pack", "prog", "-o", "prog"}, "glx: prog: is the payload prog, which glx pack reads\n"},
      {{"pack", "prog", "-o", "prog", "--force"}, "glx: prog: is the payload prog"},
      {{"pack", "prog", "-o", "link"}, "glx: link: is the payload prog"},
      {{"pack", "link", "-o", "prog", "--force"}, "glx: prog: is the payload link"},
      {{"pack", "prog", "-o", "hard"}, "glx: hard: is the payload prog"},
      {{"pack", "hard", "-o", "folder/../prog", "--force"}, "glx: folder/../prog: is the payload"},
      {{"pack", "prog", "-o", "/dev/stdout"}, "glx: /dev/stdout: is the payload prog"},
  };
  // Empty when the run can have devices of its own, otherwise the reason why not, which the skip
  // message at the end repeats.
  const std::string noDevices = testing_support::noOwnDevices();
  for (const auto& c : cases) {
    const std::string what = c.args[1] + " -o " + c.args[3];
    const bool systemName = c.args[3] == "/dev/stdout";
    if (systemName && !noDevices.empty()) continue;
    // Standard output, where it is named, is the payload opened for appending.
    const ProcessRun run =
        systemName
            ? runProcess(testing_support::withOwnDevices(
                             {"/bin/sh", "-c", "\"$0\" pack prog -o /dev/stdout >> prog", kGlx}),
                         temp_.dir())
            : glx(c.args);
    EXPECT_EQ(run.exitStatus, 2) << what << ": " << run.err;
    // rfind with position 0 can match just at the start, so this asks whether the message begins
    // with c.err.
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << what << ": " << run.err;
    // prog is made once and shared by the cases, so it is compared after every run to tie a change
    // to the case that made it.
    EXPECT_TRUE(readFile(path("prog")) == program) << what;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.dir())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "hard", "link", "prog"}));
  // The name must still be a link: a file renamed onto it would keep the listing the same and yet
  // replace the link.
  EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
  // GTEST_SKIP returns from the test, so it comes after the other cases and the folder have been
  // checked.
  if (!noDevices.empty()) GTEST_SKIP() << "-o /dev/stdout left out: " << noDevices;
}

// A payload's names, a file's own name and a word of the command line reach the terminal
// only as escapes: these would retitle the window and make the terminal type a reply.
TEST_F(GlxTool, NamesFromFilesAreShownEscaped) {
  const std::string codes = "\x1b]2;title\x07\x1b[6n";
  // The doubled backslashes make this plain printable text: a backslash, an x and two capital hex
  // digits in place of each control byte.
  const std::string shown = "\\x1B]2;title\\x07\\x1B[6n";
  writeFile(path("payload"), "#!/bin/" + codes + "\n");
  // --force is needed because the interpreter named in the payload does not exist. The file's own
  // name carries the codes too, for the info cases below.
  ASSERT_EQ(glx({"pack", "payload", "-o", "M" + codes + ".GLX", "--force"}).exitStatus, 0);
  struct Case {
    std::vector<std::string> args;
    std::string says;  // in the output or on standard error
  };
  const std::vector<Case> cases{
      {{"pack", "payload", "-o", "OUT.GLX"}, "interpreter /bin/" + shown + " is not there"},
      {{"info", "M" + codes + ".GLX"}, "file:               M" + shown + ".GLX ("},
      {{"info", "M" + codes + ".GLX"}, "payload:            script for /bin/" + shown + "\n"},
      {{"info", "M" + codes + ".GLX"}, "error 53: the script's interpreter /bin/" + shown},
      {{"info", "none" + codes}, "cannot open none" + shown + ": File not found"},
      {{"pack", "none" + codes, "-o", "OUT.GLX"}, "glx: cannot read none" + shown + ": "},
      {{"pack", "payload", "-o", "none" + codes + "/OUT.GLX"}, "no folder none" + shown},
      {{codes}, "glx: unknown subcommand '" + shown + "'"},
      {{"info", "a", codes}, "glx: The following argument was not expected: " + shown},
  };
  for (const auto& c : cases) {
    const ProcessRun run = glx(c.args);
    EXPECT_NE(run.exitStatus, 0) << c.says;
    // Some of these messages are in info's report and others on standard error, so both are
    // searched together.
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    // Finding the escaped form is not enough, since a raw copy could stand elsewhere in the
    // output; an empty result means no raw control was found.
    EXPECT_EQ(testing_support::findRawControl(run.out + run.err), "") << c.says;
  }
}

TEST_F(GlxTool, UsageErrorsExitWith2AndHelpWith0) {
  const std::vector<std::pair<std::vector<std::string>, int>> cases{
      {{}, 2},
      {{"frob"}, 2},
      {{"pack", "payload"}, 2},
      {{"info"}, 2},
      {{"info", "a", "b"}, 2},
      {{"--help"}, 0},
      {{"pack", "--help"}, 0},
      {{"info", "--help"}, 0},
  };
  for (const auto& [args, status] : cases) {
    const ProcessRun run = glx(args);
    // The empty argument list has no args[0] to name, hence the separate label.
    const std::string what =
        args.empty() ? "(none)" : args[0] + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(run.exitStatus, status) << what;
    // Help that was asked for belongs on standard output, a usage complaint on standard error.
    EXPECT_FALSE((status == 0 ? run.out : run.err).empty()) << what;
  }
}

}  // namespace

namespace {

TEST_F(GlxTool, PackTakesOnlyWhatTheIntroWouldStartUnlessForced) {
  std::string noise(4096, '\0');
  // The same bytes on every run: they begin 7, 138, 13, which starts neither a script nor an ELF
  // file. 131 is odd, so each stretch of 256 bytes holds every byte value once.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);
  struct Case {
    const char* what;
    std::string payload;  // empty: copy /bin/sh, this machine's own program
    int number;           // what the intro would stop with; 0: it starts it
    const char* reason;
  };
  const std::vector<Case> cases{
      {"this machine's program", "", 0, ""},
      {"script", "#!/bin/sh\nexit 0\n", 0, ""},
      {"random bytes", noise, 204, "neither an ELF program nor a script"},
      {"aarch64 program", testing_support::elfHeader(183) + std::string(100, '\0'), 204,
       "for AArch64"},
      {"text without #!", "echo hello\n", 204, "neither"},
      {"zeros", std::string(100, '\0'), 204, "neither"},
      {"missing interpreter", "#!/nonexistent\n", 53, "/nonexistent is not there"},
  };
  for (const auto& c : cases) {
    if (c.payload.empty()) {
      std::filesystem::copy_file("/bin/sh", path("payload"),
                                 std::filesystem::copy_options::overwrite_existing);
    } else {
      writeFile(path("payload"), c.payload);
    }
    // The forced pack of the round before left OUT.GLX behind, which would spoil the existence
    // check below. Removing a file that is not there is no error.
    std::filesystem::remove(path("OUT.GLX"));
    const ProcessRun plain = glx({"pack", "payload", "-o", "OUT.GLX"});
    EXPECT_EQ(plain.exitStatus, c.number == 0 ? 0 : 1) << c.what << ": " << plain.err;
    // For the accepted payloads the reason is empty, and an empty string is found at position 0,
    // so this check passes for them whatever was printed.
    EXPECT_NE(plain.err.find(c.reason), std::string::npos) << c.what << ": " << plain.err;
    EXPECT_EQ(std::filesystem::exists(path("OUT.GLX")), c.number == 0) << c.what;

    // --force writes the file despite the refusal, so that info can be asked about the same
    // payload and must give the same reason that pack gave.
    const ProcessRun forced = glx({"pack", "payload", "-o", "OUT.GLX", "--force"});
    ASSERT_EQ(forced.exitStatus, 0) << c.what << ": " << forced.err;
    const ProcessRun info = glx({"info", "OUT.GLX"});
    EXPECT_EQ(info.exitStatus, c.number == 0 ? 0 : 1) << c.what;
    // Ends at the opening bracket, as in "invalid: error 204 (", because the wording after it
    // differs between cases and is checked through c.reason.
    const std::string verdict =
        c.number == 0 ? "valid" : "invalid: error " + std::to_string(c.number) + " (";
    EXPECT_EQ(lastLine(info.out).rfind(verdict, 0), 0u) << c.what << ": " << info.out;
    EXPECT_NE(info.out.find(c.reason), std::string::npos) << c.what << ": " << info.out;
  }
}

TEST_F(GlxTool, InfoReportsUnknownFlagBits) {
  writeFile(path("payload"), "#!/bin/sh\n");
  ASSERT_EQ(glx({"pack", "payload", "-o", "M.GLX"}).exitStatus, 0);
  std::string file = readFile(path("M.GLX"));
  // The flags are a little-endian word at offsets 6 and 7, so 05 80 reads as 0x8005. Bit 0 is the
  // coprocessor flag, which leaves 0x8004 as unknown. The CRC covers the payload alone, so the
  // file stays valid and the exit status is 0.
  file[6] = '\x05';
  file[7] = '\x80';
  writeFile(path("M.GLX"), file);
  const ProcessRun run = glx({"info", "M.GLX"});
  EXPECT_NE(run.out.find("flags:              0x8005  needs a numeric coprocessor; unknown bits "
                         "0x8004 (ignored by this run-time)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.exitStatus, 0) << run.out;
}

TEST_F(GlxTool, AnUnknownSubcommandIsNamed) {
  const ProcessRun run = glx({"frobnicate", "x"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "glx: unknown subcommand 'frobnicate'");
}

TEST_F(GlxTool, PackWritesToStandardOutputForADash) {
  writeFile(path("payload"), "#!/bin/sh\n");
  ASSERT_EQ(glx({"pack", "payload", "-o", "FILE.GLX"}).exitStatus, 0);
  const ProcessRun run = glx({"pack", "payload", "-o", "-"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Equality with the packed file also shows that no message is mixed into standard output, where
  // it would corrupt the program.
  EXPECT_TRUE(run.out == readFile(path("FILE.GLX")));
  EXPECT_FALSE(std::filesystem::exists(path("-")));
}

// Standard input stands for the file, so that a packed program can be checked on its way.
TEST_F(GlxTool, InfoReadsStandardInputForADash) {
  writeFile(path("payload"), "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(glx({"pack", "payload", "-o", "GOOD.GLX"}).exitStatus, 0);
  const std::string good = readFile(path("GOOD.GLX"));
  // sh -c takes the word after the command as $0, so glx's path needs no quoting inside the
  // command text. A pipeline's exit status is that of its last command, here info.
  const ProcessRun piped =
      runProcess({"/bin/sh", "-c", "\"$0\" pack payload -o - | \"$0\" info -", kGlx}, temp_.dir());
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(0, piped.out.find('\n')),
            "file:               standard input (" + std::to_string(good.size()) + " bytes)");
  EXPECT_EQ(lastLine(piped.out), "valid");
  // One byte short: the length it says no longer matches what came.
  const ProcessRun cut =
      runProcess({kGlx, "info", "-"}, temp_.dir(), {}, good.substr(0, good.size() - 1));
  EXPECT_EQ(cut.exitStatus, 1);
  EXPECT_EQ(lastLine(cut.out), "invalid: error 205 (payload length does not match the file)");
}

}  // namespace

namespace {

// An endless standard input is read only as far as a GLX file or an intro text can go, and
// answered with the error it is: the header's length and one byte more for info (so
// `yes` is taken for a header of 175,704,697 payload bytes), 1 MiB for text; nothing is
// written.
TEST(GlxEndlessInput, IsAnsweredWithItsErrorAndNothingWritten) {
  struct Case {
    const char* what;
    std::string pipeline;  // $0 is glx
    std::string firstLine;
    std::string lastLine;
  };
  // The doubled backslashes leave octal escapes for printf to turn into bytes. The length field at
  // offset 8 is \020, which is 16, so header and payload should end at byte 32; one byte more is
  // enough to prove the input too long.
  const std::string header =
      "printf 'GLX\\032\\001\\000\\000\\000\\020\\000\\000\\000\\000\\000\\000\\000'";
  // In the first case bytes 8 to 11 of the input are "y\ny\n", read little-endian as 0x0a790a79,
  // or 175,704,697. With the 16 bytes of the header that makes the 175,704,713 in the expected
  // line.
  const std::vector<Case> cases{
      {"yes to info", "yes | \"$0\" info -",
       "file:               standard input (more than 175704713 bytes)",
       "invalid: error 204 (bad signature)"},
      {"a header of 16 payload bytes, then zeros",
       "{ " + header + "; cat /dev/zero; } | \"$0\" info -",
       "file:               standard input (more than 32 bytes)",
       "invalid: error 205 (payload length does not match the file)"},
      {"yes to text", "yes | \"$0\" text - -o OUT.ASC", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::TempDir temp;
    // glx is last in each pipeline, so the status is its own. Its writer never ends by itself: it
    // stops when glx exits and the pipe breaks, so a glx that waited for the end of its input
    // would hang here.
    const ProcessRun run = runProcess({"/bin/sh", "-c", c.pipeline, kGlx}, temp.dir());
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(temp.path("OUT.ASC")));
    // An empty firstLine marks the text case, which reports on standard error and prints nothing,
    // unlike the info cases below.
    if (c.firstLine.empty()) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err,
                "glx: standard input goes on past 1048576 bytes, more than the intro reads of its "
                "17 lines\nglx: nothing written\n");
      continue;
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.firstLine);
    EXPECT_EQ(lastLine(run.out), c.lastLine);
  }
}

}  // namespace

// The intro, the glx tool and the next program as real processes on a diskette folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/diskette.h"
#include "support/files.h"
#include "support/glx_file.h"
#include "support/own_devices.h"
#include "support/programs.h"
#include "support/pty_process.h"
#include "support/raw_control.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::findRawControl;
using testing_support::ProcessRun;
using testing_support::runProcess;

using testing_support::kGlx;
using testing_support::kIntro;
using testing_support::kNextProgram;

// Writes down, in the folder it runs in, what it was started with. The descriptors go to
// standard output: a redirection would open one more in the shell while it is listed.
const char* const kRecorderScript =
    "#!/bin/sh\n"
    "ls -l /proc/$$/fd\n"
    "echo $$ > pid\n"
    "printf '%s\\n' \"$GLX_HANDOVER\" > handover\n"
    "tr '\\0' '\\n' < /proc/$$/environ | grep -c '^GLX_HANDOVER=' > handovers\n"
    "printf '%s\\n' \"$0\" > arg0\n"
    "exit 0\n";

using testing_support::readFile;
using testing_support::writeFile;

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// True when `line` is the run-time's report of error `number` as standard error has it:
// "intro: Error N  at pgm-ctr: C ", or "intro: Error N " for numbers from 256 up, which
// have no failing place.
bool isReportLine(const std::string& line, int number) {
  if (number >= 256) return line == "intro: Error " + std::to_string(number) + " ";
  const std::string head = "intro: Error " + std::to_string(number) + "  at pgm-ctr: ";
  if (line.size() < head.size() + 2 || line.compare(0, head.size(), head) != 0) return false;
  if (line.back() != ' ') return false;
  const auto counter = std::string_view(line).substr(head.size(), line.size() - head.size() - 1);
  return counter.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string chomp(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Open descriptors and what they lead to, from `ls -l /proc/PID/fd`.
std::map<int, std::string> descriptors(const std::string& listing) {
  std::map<int, std::string> fds;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const auto space = line.rfind(' ', arrow - 1);
    fds[std::stoi(line.substr(space + 1, arrow - space - 1))] = line.substr(arrow + 4);
  }
  return fds;
}

// The 14 hand-over bytes as GLX_HANDOVER spells them: little-endian, lowercase hex.
std::string blockHex(int width, int height, float bestMode, int adapterBits, int presetA,
                     int presetB) {
  std::uint32_t modeBits = 0;
  static_assert(sizeof modeBits == sizeof bestMode);
  std::memcpy(&modeBits, &bestMode, sizeof modeBits);
  std::string hex;
  auto put = [&](std::uint32_t value, int bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i, value >>= 8) {
      hex.push_back(kDigits[(value >> 4) & 15]);
      hex.push_back(kDigits[value & 15]);
    }
  };
  put(static_cast<std::uint16_t>(width), 2);
  put(static_cast<std::uint16_t>(height), 2);
  put(modeBits, 4);
  put(static_cast<std::uint16_t>(adapterBits), 2);
  put(static_cast<std::uint16_t>(presetA), 2);
  put(static_cast<std::uint16_t>(presetB), 2);
  return hex;
}

// A fresh diskette folder with the sample intro text on it; each test packs its MAIN.GLX.
class Diskette : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return disk_.path(name); }

  void pack(const std::string& payload, const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{kGlx, "pack", payload, "-o", path("MAIN.GLX")};
    argv.insert(argv.end(), options.begin(), options.end());
    const ProcessRun run = runProcess(argv, disk_.dir());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }

  void packScript(const std::string& script, const std::vector<std::string>& options = {}) {
    writeFile(path("payload"), script);
    pack(path("payload"), options);
  }

  ProcessRun intro(std::vector<std::string> options = {},
                   const std::vector<std::string>& env = {}) {
    options.insert(options.begin(), {kIntro, "--instant"});
    return runProcess(options, disk_.dir(), env);
  }

  std::string recorded(const std::string& name) const { return chomp(readFile(path(name))); }

  // Changes bytes of MAIN.GLX in place.
  void patchMain(std::size_t at, const std::string& bytes) { disk_.patchMain(at, bytes); }

  const testing_support::Diskette disk_{std::nullopt};
};

TEST_F(Diskette, ScriptPayloadReplacesTheIntroInItsProcessWithTheHandover) {
  packScript(kRecorderScript);
  const ProcessRun run = intro();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(recorded("pid"), std::to_string(run.pid));
  EXPECT_EQ(recorded("handover"), std::to_string(run.pid) + ":8002e00100004041000001004300");
  // A script loses its argv[0] to the interpreter, which is handed the program's memory file.
  EXPECT_EQ(recorded("arg0").rfind("/dev/fd/", 0), 0u) << recorded("arg0");
}

TEST_F(Diskette, ScriptPayloadKeepsOnlyStandardDescriptorsAndItsOwnFile) {
  packScript(kRecorderScript);
  const ProcessRun run = intro();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto fds = descriptors(run.out);
  ASSERT_TRUE(fds.count(0) && fds.count(1) && fds.count(2)) << run.out;
  for (const auto& [fd, target] : fds) {
    if (fd > 2) {
      EXPECT_NE(target.find("memfd:glx-program"), std::string::npos) << fd << " " << target;
    }
  }
}

// The descriptor a script is read from: read-only (fdinfo's flags end in 0), its contents
// sealed, so that neither the script nor what it starts can change the program.
TEST_F(Diskette, AScriptsOwnDescriptorIsReadOnlyAndSealed) {
  packScript(
      "#!/bin/sh\n"
      "n=${0#/dev/fd/}\n"
      "sed -n 's/^flags:[[:space:]]*//p' /proc/$$/fdinfo/$n > flags\n"
      "if printf x >> \"$0\" 2>/dev/null; then echo written; else echo refused; fi > write\n"
      "exit 0\n");
  const ProcessRun run = intro();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string flags = recorded("flags");
  ASSERT_FALSE(flags.empty());
  EXPECT_EQ(flags.back(), '0') << "access mode bits of " << flags;
  EXPECT_EQ(recorded("write"), "refused");
}

// Started with a standard descriptor closed, the intro must not let the program's image
// take that number: the script's output would be run as code, its errors read as commands.
TEST_F(Diskette, AClosedStandardDescriptorNeverCarriesTheProgram) {
  packScript(
      "#!/bin/sh\n"
      "ls -l /proc/$$/fd > fds\n"
      "echo out\n"
      "echo err >&2\n"
      "exit 0\n");
  for (const char* closing : {"<&-", ">&-", "2>&-"}) {
    std::filesystem::remove(path("fds"));
    const ProcessRun run =
        runProcess({"/bin/sh", "-c", "exec " + kIntro + " --instant " + closing}, disk_.dir());
    EXPECT_EQ(run.exitStatus, 0) << closing << ": " << run.err;
    const auto fds = descriptors(recorded("fds"));
    for (int fd = 0; fd <= 2; ++fd) {
      ASSERT_TRUE(fds.count(fd)) << closing << " " << fd;
      EXPECT_EQ(fds.at(fd).find("memfd:"), std::string::npos) << closing << " " << fd;
    }
    if (std::string(closing) != ">&-") {
      EXPECT_EQ(run.out, "out\n") << closing;
    }
  }
}

TEST_F(Diskette, ElfPayloadGetsTheGlxNameAsArgv0AndOnlyDescriptorsZeroToTwo) {
  // The shell as the next program, reading its commands from standard input.
  pack("/bin/sh");
  const ProcessRun run =
      runProcess({kIntro, "--instant"}, disk_.dir(), {}, "ls -l /proc/$$/fd\necho \"$0\" > arg0\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(recorded("arg0"), "MAIN.GLX");
  std::vector<int> numbers;
  for (const auto& [fd, target] : descriptors(run.out)) numbers.push_back(fd);
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2})) << run.out;
}

TEST_F(Diskette, SampleNextProgramNamesTheDisplayInOnePlainLine) {
  pack(kNextProgram);
  const ProcessRun run = intro();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "VGA 640x480 mode 12, adapter bits 0, presets 1/67\n");
}

// On a terminal that cannot move the cursor the sample next program, like the intro, writes
// plain lines only; on one that can it starts below the screen and shows the cursor again.
TEST_F(Diskette, SampleNextProgramWritesNoEscapeSequenceWhereTheCursorCannotMove) {
  pack(kNextProgram);
  const std::string line = "VGA 640x480 mode 12, adapter bits 0, presets 1/67";
  for (const std::string term : {"TERM=dumb", "TERM", "TERM=no-such-terminal", "TERM=xterm"}) {
    SCOPED_TRACE(term);
    testing_support::PtyOptions options;
    options.extraEnv = {term};
    testing_support::PtyProcess run({kIntro, "--instant"}, disk_.dir(), options);
    const testing_support::ProcessEnd end = run.wait();
    ASSERT_FALSE(end.timedOut);
    ASSERT_EQ(end.exitStatus, 0) << run.errorOutput();
    const std::string& out = run.output();
    const std::string tail = out.substr(out.size() - std::min<std::size_t>(out.size(), 120));
    if (term == "TERM=xterm") {
      EXPECT_NE(out.find(line), std::string::npos);
      EXPECT_TRUE(out.ends_with("\x1b[?25h")) << testing::PrintToString(tail);
    } else {
      EXPECT_EQ(out.find('\x1b'), std::string::npos);
      EXPECT_TRUE(out.ends_with("No Viruses Found\r\n" + line + "\r\n"))
          << testing::PrintToString(tail);
    }
  }
}

TEST_F(Diskette, EachDisplayClassHandsOverItsBlock) {
  struct Case {
    const char* display;
    int width, height;
    float bestMode;
    int adapterBits;
  };
  const std::vector<Case> cases{
      {"vga", 640, 480, 12, 0},      {"mcga", 640, 480, 11, 2}, {"ega", 640, 350, 9, 0},
      {"ega-mono", 640, 350, 10, 0}, {"cga", 640, 200, 2, 2},   {"hercules", 720, 348, 2, 3},
      {"mda", 0, 0, 0, 3},
  };
  packScript(kRecorderScript);
  for (const auto& c : cases) {
    const ProcessRun run = intro({"--display", c.display});
    ASSERT_EQ(run.exitStatus, 0) << c.display << run.err;
    EXPECT_EQ(recorded("handover"),
              std::to_string(run.pid) + ":" +
                  blockHex(c.width, c.height, c.bestMode, c.adapterBits, 1, 67))
        << c.display;
  }
}

TEST_F(Diskette, MissingMainGlxIsError53WithTheReportLineOnStandardError) {
  const ProcessRun run = intro();
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(isReportLine(firstLine(run.err), 53)) << run.err;
}

// A payload that passes every check but that the system still refuses to start (a script
// whose interpreter is an executable file that is no program): the start fails, the intro
// takes its terminal back and reports it as a run-time error.
TEST_F(Diskette, AStartTheSystemRefusesIsReportedAsARunTimeError) {
  const std::string interpreter = path("not-a-program");
  writeFile(interpreter, "no program, only words\n");
  std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
  packScript("#!" + interpreter + "\n");
  const ProcessRun run = intro();
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(isReportLine(firstLine(run.err), 204)) << run.err;
  EXPECT_NE(run.err.find("Exec format error"), std::string::npos) << run.err;
}

TEST_F(Diskette, AMissingIntroTextSaysTheFilesAreLookedUpInTheCurrentFolder) {
  packScript(kRecorderScript);
  std::filesystem::remove(path("K7.ASC"));
  const ProcessRun run = intro();
  EXPECT_EQ(run.exitStatus, 1);
  const std::string folder = std::filesystem::canonical(disk_.dir()).string();
  EXPECT_NE(run.err.find("intro: File not found (K7.ASC)\n"
                         "intro: K7.ASC and MAIN.GLX are looked up in the current folder, " +
                         folder + "\n"),
            std::string::npos)
      << run.err;
}

TEST_F(Diskette, DisplayNamesTakeAnyLetterCase) {
  packScript(kRecorderScript);
  for (const char* name : {"EGA-MONO", "Ega-Mono", "ega-mono"}) {
    const ProcessRun run = intro({"--display", name});
    ASSERT_EQ(run.exitStatus, 0) << name << ": " << run.err;
    EXPECT_EQ(recorded("handover"),
              std::to_string(run.pid) + ":" + blockHex(640, 350, 10, 0, 1, 67))
        << name;
  }
  EXPECT_EQ(intro({"--display", "VGX"}).exitStatus, 2);
}

// Each fault as the intro reports it (its number and the reason on standard error) and as
// `glx info` reports it: the same number.
TEST_F(Diskette, EachFaultyMainGlxEndsTheRunWithItsError) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> introOptions;
    int error;
    const char* reason;  // a part of the intro's second line
  };
  auto truncateMain = [this](std::size_t size) {
    std::filesystem::resize_file(path("MAIN.GLX"), size);
  };
  const std::vector<std::string> force{"--force"};
  // A file of the test's own that no one may start, as an interpreter.
  const std::string plainFile = path("plain-file");
  writeFile(plainFile, "not a program\n");
  const std::string plainFileReason = "interpreter " + plainFile + " is not a program";
  const std::vector<Case> cases{
      {"header cut short", [&] { truncateMain(10); }, {}, 204, "header shorter than 16 bytes"},
      {"payload cut short", [&] { truncateMain(30); }, {}, 205, "payload length"},
      {"bad signature", [&] { patchMain(0, "GLZ"); }, {}, 204, "bad signature"},
      {"other compatibility word", [&] { patchMain(4, "\x02"); }, {}, 203, "compatibility word"},
      {"CRC mismatch", [&] { patchMain(20, "?"); }, {}, 205, "CRC mismatch"},
      {"huge claimed length", [&] { patchMain(8, "\xff\xff\xff\x7f"); }, {}, 205, "payload length"},
      {"payload of 2 GiB",
       [&] {
         patchMain(8, std::string("\x00\x00\x00\x80", 4));
         truncateMain(16 + 0x80000000ull);  // sparse: takes no room on the disk
       },
       {},
       258,
       "more than the 268435456 bytes the loader takes"},
      {"needs a coprocessor",
       [&] { packScript(kRecorderScript, {"--needs-coprocessor"}); },
       {"--no-coprocessor"},
       206,
       ""},
      {"payload that is not a program",
       [&] {
         std::string noise(4096, '\0');
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);
         packScript(noise, force);
       },
       {},
       204,
       "neither an ELF program nor a script"},
      {"text without #!", [&] { packScript("echo hello\n", force); }, {}, 204, "neither"},
      {"zeros", [&] { packScript(std::string(512, '\0'), force); }, {}, 204, "neither"},
      {"program for another machine",
       [&] { packScript(testing_support::elfHeader(183) + std::string(1024, '\0'), force); },
       {},
       204,
       "ELF program for AArch64"},
      {"script whose interpreter is missing",
       [&] { packScript("#!/no/such/interpreter\n", force); },
       {},
       53,
       "interpreter /no/such/interpreter is not there"},
      // Names from the payload that would retitle the window and make the terminal type.
      {"script whose interpreter is named with terminal codes",
       [&] { packScript("#!/bin/\x1b]2;title\x07\x1b[6n\n", force); },
       {},
       53,
       "interpreter /bin/\\x1B]2;title\\x07\\x1B[6n is not there"},
      {"program whose loader is named with terminal codes",
       [&] {
         std::string shell = readFile("/bin/sh");
         const std::string codes = "/\x1b]2;t\x07\x1b[6n";
         const auto at = shell.find("/ld-linux");
         if (at != std::string::npos) shell.replace(at, codes.size(), codes);
         packScript(shell, force);
       },
       {},
       53,
       "\\x1B]2;t\\x07\\x1B[6n"},
      {"script whose interpreter may not be started",
       [&] { packScript("#!" + plainFile + "\n", force); },
       {},
       75,
       plainFileReason.c_str()},
      {"program whose loader is missing",
       [&] {
         std::string shell = readFile("/bin/sh");
         const auto at = shell.find("/ld-linux");
         if (at != std::string::npos) shell.replace(at, 4, "/no-");
         packScript(shell, force);
       },
       {},
       53,
       "the program's loader"},
      {"program cut after its ELF header",
       [&] { packScript(readFile("/bin/true").substr(0, 64), force); },
       {},
       204,
       "its program headers (bytes 64 to"},
      {"program cut before its loader's name",
       [&] {
         const std::string shell = readFile("/bin/sh");
         packScript(shell.substr(0, shell.find("/lib") + 4), force);
       },
       {},
       204,
       "the name of its loader lies beyond its end"},
      {"script with a carriage return after the interpreter",
       [&] { packScript("#!/bin/sh\r\nexit 0\r\n", force); },
       {},
       53,
       "carriage return"},
  };
  for (const auto& c : cases) {
    packScript(kRecorderScript);
    c.prepare();
    const ProcessRun run = intro(c.introOptions);
    EXPECT_EQ(run.exitStatus, 1) << c.what;
    EXPECT_TRUE(isReportLine(firstLine(run.err), c.error)) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(findRawControl(run.err), "") << c.what << ": " << run.err;
    if (c.introOptions.empty()) {
      const ProcessRun info = runProcess({kGlx, "info", "MAIN.GLX"}, disk_.dir());
      EXPECT_EQ(info.exitStatus, 1) << c.what;
      const std::string verdict = "invalid: error " + std::to_string(c.error) + " (";
      EXPECT_NE(info.out.find(verdict), std::string::npos) << c.what << ": " << info.out;
      EXPECT_NE(info.out.find(c.reason), std::string::npos) << c.what << ": " << info.out;
      EXPECT_EQ(findRawControl(info.out + info.err), "") << c.what << ": " << info.out;
    }
  }
}

// A script whose one line has no line feed runs from a shell; glx packs it as it is, and
// the intro starts it.
TEST_F(Diskette, AScriptWithoutALineFeedIsPackedAndStarted) {
  writeFile(path("payload"), "#!/bin/echo");
  const ProcessRun packed = runProcess({kGlx, "pack", "payload", "-o", "MAIN.GLX"}, disk_.dir());
  ASSERT_EQ(packed.exitStatus, 0) << packed.err;
  const ProcessRun info = runProcess({kGlx, "info", "MAIN.GLX"}, disk_.dir());
  EXPECT_EQ(info.exitStatus, 0) << info.out;
  const ProcessRun run = intro();
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // echo says the name the system hands a script to its interpreter by.
  EXPECT_NE(run.out.find("/dev/fd/"), std::string::npos) << run.out;
}

// Without /proc a script's interpreter cannot read the script through /dev/fd: the intro
// finds that out before it hands over, and stops with its own error instead of the
// interpreter's. Run in a mount namespace of its own with /proc hidden (an ordinary
// user's through a user namespace).
TEST_F(Diskette, AScriptThatItsInterpreterCouldNotReadIsRefusedBeforeTheStart) {
#ifdef INTRO_TESTS_SANITIZED
  GTEST_SKIP() << "the sanitizers' run time needs /proc, which this run hides";
#endif
  const std::vector<std::string> privateMount = testing_support::privateMountCommand();
  if (privateMount.empty()) GTEST_SKIP() << "no mount namespace of its own to be had here";
  auto withoutProc = [&](const std::string& command) {
    std::vector<std::string> argv = privateMount;
    argv.insert(argv.end(),
                {"mount --make-rprivate /proc && mount -t tmpfs none /proc && " + command, kIntro});
    return runProcess(argv, disk_.dir());
  };
  if (const ProcessRun probe = withoutProc("! test -e /dev/fd/0"); probe.exitStatus != 0) {
    GTEST_SKIP() << "/proc cannot be hidden in a mount namespace here: " << probe.err;
  }
  packScript("#!/bin/sh\n: > handed-over\n");
  const ProcessRun script = withoutProc("exec \"$0\" --instant");
  EXPECT_EQ(script.exitStatus, 1) << script.err;
  EXPECT_TRUE(isReportLine(firstLine(script.err), 204)) << script.err;
  EXPECT_NE(script.err.find("through /dev/fd, which cannot be opened"), std::string::npos)
      << script.err;
  EXPECT_FALSE(std::filesystem::exists(path("handed-over")));
  // An ELF program needs no /dev/fd and still starts there.
  pack(kNextProgram);
  const ProcessRun elf = withoutProc("exec \"$0\" --instant");
  EXPECT_EQ(elf.exitStatus, 0) << elf.err;
}

TEST_F(Diskette, ChainedIntroKeepsTheSizeHandedToItsOwnProcessOnly) {
  packScript(kRecorderScript);
  const std::string handedIn = blockHex(1234, 567, 5, 9, 7, 8);
  const std::string mdaWithSize = blockHex(1234, 567, 0, 3, 1, 67);
  const std::string mdaFresh = blockHex(0, 0, 0, 3, 1, 67);

  // exec keeps the shell's pid, so the variable names the intro's own process.
  const ProcessRun chained =
      runProcess({"/bin/sh", "-c",
                  "GLX_HANDOVER=$$:" + handedIn + " exec " + kIntro + " --instant --display mda"},
                 disk_.dir());
  ASSERT_EQ(chained.exitStatus, 0) << chained.err;
  EXPECT_EQ(recorded("handover"), std::to_string(chained.pid) + ":" + mdaWithSize);

  // Inherited from some other process: the intro starts from a zero block.
  const ProcessRun inherited = intro({"--display", "mda"}, {"GLX_HANDOVER=1:" + handedIn});
  ASSERT_EQ(inherited.exitStatus, 0) << inherited.err;
  EXPECT_EQ(recorded("handover"), std::to_string(inherited.pid) + ":" + mdaFresh);
  // The variable the intro was given is replaced, not joined by a second one that a
  // program's getenv could find first.
  EXPECT_EQ(recorded("handovers"), "1");
}

TEST_F(Diskette, WrongOptionsExitWithStatus2AndHelpWith0) {
  packScript(kRecorderScript);
  const testing_support::TempDir devices;
  const std::string null = testing_support::ownDevice(devices, "null");
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string err;  // the first line of standard error, whole; for 0 none
  };
  const std::vector<Case> cases{
      {{"--display", "foo"},
       2,
       "intro: --display: foo not in {vga,mcga,ega,ega-mono,cga,hercules,mda}"},
      {{"--bogus"}, 2, "intro: The following argument was not expected: --bogus"},
      {{"--help"}, 0, ""},
      {{"--", "foo"}, 2, "intro: The following argument was not expected: foo"},
      {{"foo", "bar", "--", "baz"},
       2,
       "intro: The following arguments were not expected: foo bar baz"},
      {{"--scale", "0x2"}, 2, "intro: --scale: 0x2 is not a whole number from 1 to 4"},
      {{"--scale", "1.5"}, 2, "intro: --scale: 1.5 is not a whole number from 1 to 4"},
      {{"--scale", "0"}, 2, "intro: --scale: 0 is not a whole number from 1 to 4"},
      // Names in any letter case.
      {{"--instant", "--monitor", "GREEN", "--display", "MDA", "--screenshot", null}, 0, ""},
      {{"--instant", "--monitor", "Amber", "--charset", "ASCII", "--scale", "4", "--gif", null},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> argv{kIntro};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const ProcessRun run = runProcess(argv, disk_.dir());
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.options[0] == "--help") {
      EXPECT_NE(run.out.find("--display"), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
    if (c.status != 0) {
      EXPECT_EQ(run.err.substr(run.err.find('\n') + 1),
                "intro: Try 'intro --help' for more information.\n");
    }
  }
}

}  // namespace

// Under a file-size limit (ulimit -f) the next program's image cannot be written whole:
// SIGXFSZ does not end the intro, the write fails, and that is run-time error 61.
TEST_F(Diskette, AFileSizeLimitTooSmallForTheNextProgramIsError61NotASignal) {
  packScript("#!/bin/sh\n: > handed-over\n#" + std::string(400 * 1024, 'x') + "\n");
  const ProcessRun run =
      runProcess({"/bin/sh", "-c", "ulimit -f 200 && exec \"$0\" --instant", kIntro}, disk_.dir());
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(isReportLine(firstLine(run.err), 61)) << run.err;
  EXPECT_NE(run.err.find("Disk full"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(path("handed-over")));

  // A picture that outgrows the limit is reported as a picture that could not be written.
  const ProcessRun picture = runProcess(
      {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" --instant --screenshot shot.png", kIntro},
      disk_.dir());
  EXPECT_EQ(picture.signal, 0);
  EXPECT_EQ(picture.exitStatus, 1);
  EXPECT_NE(picture.err.find("shot.png: cannot write: File too large"), std::string::npos)
      << picture.err;

  // With room enough the same program starts, and it inherits the limit's signal as the
  // intro found it.
  const ProcessRun roomy =
      runProcess({"/bin/sh", "-c", "ulimit -f 2000 && exec \"$0\" --instant", kIntro}, disk_.dir());
  EXPECT_EQ(roomy.exitStatus, 0) << roomy.err;
  EXPECT_TRUE(std::filesystem::exists(path("handed-over")));
}

namespace {

// Writes down which signals it starts with ignored and blocked, and whether a pipeline
// whose reader leaves early complains: a writer that inherits SIGPIPE ignored says
// "Broken pipe" instead of ending quietly.
const char* const kSignalRecorderScript =
    "#!/bin/sh\n"
    "grep '^SigIgn:' /proc/$$/status | cut -f2 > ignored\n"
    "grep '^SigBlk:' /proc/$$/status | cut -f2 > blocked\n"
    "{ yes | head -n 1 > /dev/null; } 2> complaint\n"
    ": > handed-over\n";

struct InheritCase {
  std::string name;
  bool onTerminal;
  bool hangupIgnored;  // started under nohup: it stays ignored for the next program
};

// A SigIgn or SigBlk mask as /proc shows it: bit n - 1 for signal n.
std::uint64_t signalMask(const std::string& hex) {
  return std::stoull(hex, nullptr, 16);
}

// The signals this test process was started with ignored, which the intro it starts inherits
// (make, for one, starts its commands with the C library's signals 32 and 33 ignored).
std::uint64_t ignoredHere() {
  const std::string status = readFile("/proc/self/status");
  const auto at = status.find("SigIgn:\t");
  return signalMask(status.substr(at + 8, 16));
}

void PrintTo(const InheritCase& c, std::ostream* out) {
  *out << c.name;
}

class NextProgramSignals : public testing::TestWithParam<InheritCase> {};

// The intro ignores SIGPIPE and SIGXFSZ and handles the deadly signals while it runs; the
// next program gets every signal as the intro found it.
TEST_P(NextProgramSignals, AreTheOnesTheIntroStartedWith) {
  const testing_support::Diskette diskette(kSignalRecorderScript);
  if (GetParam().onTerminal) {
    testing_support::PtyOptions options;
    options.ignoreHangup = GetParam().hangupIgnored;
    testing_support::PtyProcess intro({kIntro, "--instant"}, diskette.dir(), options);
    const testing_support::ProcessEnd end = intro.wait();
    ASSERT_FALSE(end.timedOut);
    ASSERT_EQ(end.exitStatus, 0) << intro.errorOutput();
  } else {
    const ProcessRun run = runProcess({kIntro, "--instant"}, diskette.dir());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }
  ASSERT_TRUE(diskette.handedOver());
  const std::uint64_t hangup = std::uint64_t{1} << (SIGHUP - 1);
  EXPECT_EQ(signalMask(chomp(readFile(diskette.path("ignored")))),
            ignoredHere() | (GetParam().hangupIgnored ? hangup : 0));
  std::uint64_t blocked = signalMask(chomp(readFile(diskette.path("blocked"))));
#ifdef INTRO_TESTS_SANITIZED
  // The sanitizers' run time blocks the C library's own signals 32 and 33, which no program
  // can unblock through the library.
  blocked &= ~((std::uint64_t{1} << 31) | (std::uint64_t{1} << 32));
#endif
  EXPECT_EQ(blocked, 0u);
  EXPECT_EQ(readFile(diskette.path("complaint")), "");
}

INSTANTIATE_TEST_SUITE_P(Inherited, NextProgramSignals,
                         testing::Values(InheritCase{"WithoutATerminal", false, false},
                                         InheritCase{"OnATerminal", true, false},
                                         InheritCase{"OnATerminalUnderNohup", true, true}),
                         [](const testing::TestParamInfo<InheritCase>& info) {
                           return info.param.name;
                         });

}  // namespace

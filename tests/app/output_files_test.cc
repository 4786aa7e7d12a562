// Where pictures go: each kind of file a name can stand for, on real runs of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/own_devices.h"
#include "support/programs.h"
#include "support/pty_process.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kGlx;
using testing_support::kIntro;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::TempDir;
using testing_support::withOwnDevices;
using testing_support::writeFile;

const std::string kPng = "\x89PNG\r\n\x1a\n";
// What the sample next program prints after the hand-over.
const std::string kNextProgramLine = "VGA 640x480 mode 12, adapter bits 0, presets 1/67\n";

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"K7.ASC", "MAIN.GLX"}) {
      fs::copy_file(std::string(INTRO_BINARY_DIR "/diskette/") + name, path(name));
    }
  }
  std::string path(const std::string& name) const { return dir_.path(name); }
  testing_support::ProcessRun intro(const std::vector<std::string>& options,
                                    const std::string& program = kIntro) {
    std::vector<std::string> argv{program, "--instant"};
    argv.insert(argv.end(), options.begin(), options.end());
    return runProcess(argv, dir_.dir());
  }
  // As intro(), where the system's device names lead to devices of the run's own.
  testing_support::ProcessRun introWithOwnDevices(const std::vector<std::string>& options) {
    std::vector<std::string> argv{kIntro, "--instant"};
    argv.insert(argv.end(), options.begin(), options.end());
    return runProcess(withOwnDevices(argv), dir_.dir());
  }
  // The intro run by root as the ordinary user nobody, who may replace nothing in the
  // system's /dev.
  testing_support::ProcessRun asNobody(const std::vector<std::string>& options) {
    std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  "--clear-groups",   kIntro,          "--instant"};
    argv.insert(argv.end(), options.begin(), options.end());
    return runProcess(argv, dir_.dir());
  }
  std::vector<std::string> names() const { return dir_.names(); }

  TempDir dir_;
};

bool isRoot() {
  return ::geteuid() == 0;
}

TEST_F(OutputFiles, AnExistingFileIsReplacedWithItsModeKept) {
  writeFile(path("shot.png"), "old");
  ::chmod(path("shot.png").c_str(), 0600);
  if (isRoot()) {
    ASSERT_EQ(::chown(path("shot.png").c_str(), 65534, 65534), 0);
  }
  const auto run = intro({"--screenshot", "shot.png"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  struct stat st {};
  ASSERT_EQ(::stat(path("shot.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (isRoot()) {
    EXPECT_EQ(st.st_uid, 65534u) << "root keeps the file's owner";
  }
  EXPECT_EQ(readFile(path("shot.png")).substr(0, 8), kPng);
  EXPECT_EQ(names(), (std::vector<std::string>{"K7.ASC", "MAIN.GLX", "shot.png"}));
}

// A picture that did not exist gets the mode any new file gets: all may read and write it
// but what the umask takes away.
TEST_F(OutputFiles, ANewFileHasTheModeTheUmaskLeaves) {
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {027, 0640}, {0, 0666}}) {
    const std::string name = "new" + std::to_string(mode) + ".png";
    const mode_t saved = ::umask(mask);
    const auto run = intro({"--screenshot", name});
    ::umask(saved);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << "umask " << mask;
  }
}

// An ordinary user writing over files in a shared folder with the sticky bit, as /tmp: a
// file it may not write is refused before the start; another user's that it may write, or
// its own in a folder it may not add to, is written in place, keeping its owner and mode.
// Run by root, the user is nobody and root makes root's files for it; run by an ordinary
// user, the user is that one, and root's files are left out (it cannot make them).
TEST_F(OutputFiles, AnOrdinaryUserWritesOnlyWhatItMayAndKeepsTheOwner) {
  constexpr uid_t kNobody = 65534;
  const bool root = isRoot();
  const uid_t user = root ? kNobody : ::geteuid();
  const gid_t group = root ? kNobody : ::getegid();
  const auto asUser = [&](const std::vector<std::string>& options) {
    return root ? asNobody(options) : intro(options);
  };
  ASSERT_EQ(::chmod(dir_.dir().c_str(), 01777), 0);
  struct Case {
    const char* name;
    bool roots;  // root's file, else the user's
    mode_t mode;
    int status;
    const char* message;  // the start of standard error when refused
  };
  const std::vector<Case> cases{
      {"roots-readable.png", true, 0644, 2,
       "intro: --screenshot: roots-readable.png: cannot write: "},
      {"roots-secret.png", true, 0600, 2, "intro: --screenshot: roots-secret.png: cannot write: "},
      {"roots-shared.png", true, 0666, 0, ""},
      {"own.png", false, 0600, 0, ""},
      {"own-read-only.png", false, 0444, 2,
       "intro: --screenshot: own-read-only.png: cannot write: "},
      {"locked/own.png", false, 0600, 0, ""},  // in a folder the user may not add to
  };
  fs::create_directory(path("locked"));
  const std::string old(100000, 'x');  // longer than the picture: what is left over goes
  for (const auto& c : cases) {
    if (c.roots && !root) continue;
    writeFile(path(c.name), old);
    ASSERT_EQ(::chown(path(c.name).c_str(), c.roots ? 0 : user, c.roots ? 0 : group), 0);
    ASSERT_EQ(::chmod(path(c.name).c_str(), c.mode), 0);
  }
  ASSERT_EQ(::chmod(path("locked").c_str(), 0555), 0);
  // Writable again at the end, however the test ends, so that the folder can be removed.
  struct Unlock {
    std::string folder;
    ~Unlock() { ::chmod(folder.c_str(), 0755); }
  } unlock{path("locked")};
  for (const auto& c : cases) {
    if (c.roots && !root) continue;
    const auto run = asUser({"--screenshot", c.name});
    EXPECT_EQ(run.exitStatus, c.status) << c.name << ": " << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.roots ? 0 : user) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    const std::string now = readFile(path(c.name));
    if (c.status != 0) {
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
      EXPECT_EQ(run.out, "") << c.name;  // the next program never ran
      EXPECT_TRUE(now == old) << c.name;
    } else {
      EXPECT_EQ(now.substr(0, 8), kPng) << c.name;
      ASSERT_GT(now.size(), 12u) << c.name;
      EXPECT_EQ(now.substr(now.size() - 8, 4), "IEND") << c.name;
    }
  }
  // The devices' names, whose files no user may replace.
  const auto devices = asUser({"--screenshot", "/dev/null", "--gif", "/dev/stdout"});
  EXPECT_EQ(devices.exitStatus, 0) << devices.err;
  EXPECT_EQ(devices.err, "");
  EXPECT_EQ(devices.out.substr(0, 6), "GIF89a");
}

TEST_F(OutputFiles, ASymbolicLinkIsFollowedAndStaysALink) {
  fs::create_directory(path("pictures"));
  writeFile(path("pictures/real.png"), "old");
  fs::create_symlink("pictures/real.png", path("link.png"));
  fs::create_symlink("pictures/new.png", path("dangling.png"));
  const auto run = intro({"--screenshot", "link.png", "--gif", "dangling.png"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(path("link.png")));
  EXPECT_TRUE(fs::is_symlink(path("dangling.png")));
  EXPECT_EQ(readFile(path("pictures/real.png")).substr(0, 8), kPng);
  EXPECT_EQ(readFile(path("pictures/new.png")).substr(0, 6), "GIF89a");
}

// The tree of folders and links the next test writes through, made in `root`: relative
// links down, up and across, an absolute one, a link to a link, a dangling one, a loop.
void makeLinkTree(const std::string& root) {
  fs::create_directories(root + "/a/b/c");
  fs::create_directories(root + "/d/e");
  fs::create_symlink("a/b/c", root + "/deep");
  fs::create_symlink("../../d/e", root + "/a/b/across");
  fs::create_symlink(root + "/d", root + "/a/absolute");
  fs::create_symlink("deep", root + "/again");
  fs::create_symlink("a/b/c/new.png", root + "/dangling.png");
  fs::create_symlink("loop2", root + "/loop1");
  fs::create_symlink("loop1", root + "/loop2");
}

// The regular files under `root` (links not followed) whose bytes start with `start`,
// relative to it.
std::vector<std::string> filesStartingWith(const std::string& root, const std::string& start) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    if (readFile(entry.path().string()).rfind(start, 0) == 0) {
      found.push_back(fs::relative(entry.path(), root).string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Where a name through links and ".." leads is where the kernel itself would write: each
// name is written by the intro and by the shell's redirection, each in a fresh copy of one
// tree, and the picture must land where the shell's bytes did, or nowhere when they could not.
TEST_F(OutputFiles, ANameThroughLinksLeadsWhereTheKernelWouldWrite) {
  const std::vector<std::string> names{
      "deep/x.png",
      "deep/../x.png",
      "again/../../x.png",
      "a/b/across/../x.png",
      "a/b/across/../../x.png",
      "a/absolute/e/../../x.png",
      "deep/./..//c/x.png",
      "deep/../../b/c/../../../d/x.png",
      "dangling.png",
      "loop1/x.png",
      "deep/missing/x.png",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TempDir byKernel;
    makeLinkTree(byKernel.dir());
    const auto shell =
        runProcess({"/bin/sh", "-c", "printf kernel > \"$1\"", "sh", name}, byKernel.dir());
    const std::vector<std::string> expected = filesStartingWith(byKernel.dir(), "kernel");

    const TempDir byIntro;
    for (const char* file : {"K7.ASC", "MAIN.GLX"}) {
      fs::copy_file(path(file), byIntro.path(file));
    }
    makeLinkTree(byIntro.dir());
    const auto run = runProcess({kIntro, "--instant", "--screenshot", name}, byIntro.dir());
    EXPECT_EQ(filesStartingWith(byIntro.dir(), kPng), expected) << run.err;
    EXPECT_EQ(run.exitStatus, shell.exitStatus == 0 ? 0 : 2) << run.err;
  }
}

TEST_F(OutputFiles, AFifoIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readFile(path("pipe")); });
  const auto run = intro({"--gif", "pipe"});
  reader.join();
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(received.substr(0, 6), "GIF89a");
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
}

TEST_F(OutputFiles, ASocketIsWrittenInPlace) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path("socket");
  if (name.size() >= sizeof address.sun_path) GTEST_SKIP() << "temporary folder name too long";
  std::strcpy(address.sun_path, name.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::string received;
  std::thread reader([&] {
    const int peer = ::accept(listener, nullptr, nullptr);
    char buffer[65536];
    for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    ::close(peer);
  });
  const auto run = intro({"--record", "socket"});
  reader.join();
  ::close(listener);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(received.rfind("{\"version\": 2", 0), 0u) << received.substr(0, 40);
  EXPECT_TRUE(fs::is_socket(path("socket")));
}

// Character devices: a null device takes everything, a full device fails every write.
// Root makes them in the folder; an ordinary user, who cannot, writes to the system's,
// which it cannot replace either.
TEST_F(OutputFiles, ACharacterDeviceIsWrittenInPlaceAndNeverReplaced) {
  const std::string null = testing_support::ownDevice(dir_, "null");
  const std::string full = testing_support::ownDevice(dir_, "full");
  for (const char* option : {"--screenshot", "--gif", "--record"}) {
    const auto run = intro({option, null});
    EXPECT_EQ(run.exitStatus, 0) << option << run.err;
    EXPECT_EQ(run.err, "") << option;
    const auto onFull = intro({option, full});
    EXPECT_EQ(onFull.exitStatus, option == std::string("--record") ? 2 : 0) << option;
    EXPECT_NE(onFull.err.find(std::string("intro: ") + option + ": " + full +
                              ": cannot write: No space left on device"),
              std::string::npos)
        << option << ": " << onFull.err;
  }
  const auto packed =
      runProcess({kGlx, "pack", testing_support::kNextProgram, "-o", null}, dir_.dir());
  EXPECT_EQ(packed.exitStatus, 0) << packed.err;
  for (const std::string& device : {null, full}) {
    EXPECT_TRUE(fs::is_character_file(device)) << device;
  }
  // Nothing was made beside them: no temporary file for a replacement.
  const auto expected = isRoot() ? std::vector<std::string>{"K7.ASC", "MAIN.GLX", "full", "null"}
                                 : std::vector<std::string>{"K7.ASC", "MAIN.GLX"};
  EXPECT_EQ(names(), expected);
}

// The names /dev/null and /dev/stdout, on devices of the run's own: standard error would
// say if the run had replaced one.
TEST_F(OutputFiles, TheSystemsNullDeviceWorksForAnOrdinaryUserToo) {
  if (const std::string why = testing_support::noOwnDevices(); !why.empty()) GTEST_SKIP() << why;
  const auto run = introWithOwnDevices({"--screenshot", "/dev/null", "--gif", "/dev/stdout"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, 6), "GIF89a");
}

TEST_F(OutputFiles, ADashIsStandardOutputAndTheScreenStaysOffIt) {
  const auto run = intro({"--gif", "-"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_GT(run.out.size(), kNextProgramLine.size());
  EXPECT_EQ(run.out.substr(0, 6), "GIF89a");
  // The GIF, then what the next program wrote; its trailer byte ends the picture.
  const std::string gif = run.out.substr(0, run.out.size() - kNextProgramLine.size());
  EXPECT_EQ(gif.back(), ';');
  EXPECT_EQ(run.out.substr(gif.size()), kNextProgramLine);
  EXPECT_FALSE(fs::exists(path("-")));
}

// Binary pictures written to a terminal would be taken as text and control codes, which can
// leave the terminal in a strange state: they are refused before the start, with a word on how to
// get them. A recording is text, and goes there as asked.
TEST_F(OutputFiles, APictureIsNotWrittenToATerminal) {
  struct Case {
    std::vector<std::string> argv;
    int status;
    const char* message;  // the start of standard error when refused
  };
  const std::vector<Case> cases{
      {{kIntro, "--instant", "--screenshot", "-"},
       2,
       "intro: --screenshot: -: standard output is a terminal"},
      {{kIntro, "--instant", "--gif", "-"}, 2, "intro: --gif: -: standard output is a terminal"},
      {{kIntro, "--instant", "--webp", "-"}, 2, "intro: --webp: -: standard output is a terminal"},
      {{kIntro, "--instant", "--gif", "/dev/stdout"},
       2,
       "intro: --gif: /dev/stdout: standard output is a terminal"},
      {{kIntro, "--instant", "--gif", "/dev/tty"}, 2, "intro: --gif: /dev/tty: it is a terminal"},
      {{kGlx, "pack", testing_support::kNextProgram, "-o", "-"},
       1,
       "glx: -: standard output is a terminal"},
      {{kIntro, "--instant", "--record", "-"}, 0, ""},
  };
  const std::string noDevices = testing_support::noOwnDevices();
  bool leftOut = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[2] + " " + c.argv[3]);
    const bool systemName = c.argv[3].rfind("/dev/", 0) == 0;
    if (systemName && !noDevices.empty()) {
      leftOut = true;
      continue;
    }
    testing_support::PtyProcess onTerminal(systemName ? withOwnDevices(c.argv) : c.argv,
                                           dir_.dir());
    const auto end = onTerminal.wait();
    EXPECT_EQ(end.exitStatus, c.status) << onTerminal.errorOutput();
    if (c.status == 0) {
      EXPECT_EQ(onTerminal.output().rfind("{\"version\": 2", 0), 0u);
      continue;
    }
    EXPECT_EQ(onTerminal.errorOutput().rfind(c.message, 0), 0u) << onTerminal.errorOutput();
    EXPECT_NE(onTerminal.errorOutput().find("redirect"), std::string::npos);
    EXPECT_EQ(onTerminal.output(), "");  // not a byte, and the next program never ran
  }
  if (leftOut) GTEST_SKIP() << "the cases of /dev/stdout and /dev/tty left out: " << noDevices;
}

TEST_F(OutputFiles, NamesThatCannotBeWrittenStopTheRunBeforeAnythingIsShown) {
  // The program runs as a copy of its own, so that a refusal that failed would write over
  // the copy and not the build's program that the rest of the suite runs.
  const std::string program = path("intro-copy");
  fs::copy_file(kIntro, program);
  fs::create_directory(path("pictures"));
  fs::create_symlink("K7.ASC", path("text-link.png"));
  fs::create_symlink("../MAIN.GLX", path("pictures/program-link.gif"));
  fs::create_hard_link(path("MAIN.GLX"), path("pictures/program.gif"));
  fs::create_symlink(program, path("intro-link.png"));
  fs::create_symlink("same.png", path("same-link.png"));
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"--screenshot", ""}, "intro: --screenshot: an empty file name"},
      {{"--screenshot", "/proc/nope.png"}, "intro: --screenshot: /proc/nope.png: "},
      {{"--gif", "no-such-folder/a.gif"},
       "intro: --gif: no-such-folder/a.gif: no folder no-such-folder"},
      {{"--record", "."}, "intro: --record: .: is a folder"},
      {{"--screenshot", "x.png/"}, "intro: --screenshot: x.png/: names a folder (it ends in /)"},
      {{"--gif", "-", "--record", "-"},
       "intro: only one of --screenshot, --gif, --webp and --record"},
      {{"--webp", "-", "--gif", "-"},
       "intro: only one of --screenshot, --gif, --webp and --record"},
      // The diskette's own files and the program, by any name.
      {{"--screenshot", "MAIN.GLX"}, "intro: --screenshot: MAIN.GLX: is the next program"},
      {{"--gif", "K7.ASC"}, "intro: --gif: K7.ASC: is the intro text"},
      {{"--webp", "K7.ASC"}, "intro: --webp: K7.ASC: is the intro text"},
      {{"--gif", "text-link.png"}, "intro: --gif: text-link.png: is the intro text"},
      {{"--gif", "pictures/program-link.gif"},
       "intro: --gif: pictures/program-link.gif: is the next"},
      {{"--gif", "pictures/program.gif"},
       "intro: --gif: pictures/program.gif: is the next program"},
      {{"--record", program}, "intro: --record: " + program + ": is this program itself"},
      {{"--screenshot", "intro-link.png"}, "intro: --screenshot: intro-link.png: is this program"},
      // New names that the intro's lookup would take for its files.
      {{"--record", "k7.asc"}, "intro: --record: k7.asc: the intro would take it for the intro"},
      {{"--gif", "./Main.Glx"}, "intro: --gif: ./Main.Glx: the intro would take it for the next"},
      // Two outputs to one file, by one name or through a link.
      {{"--screenshot", "same.png", "--gif", "same.png"},
       "intro: --screenshot and --gif both name same.png: one would be lost"},
      {{"--gif", "same.webp", "--webp", "same.webp"},
       "intro: --gif and --webp both name same.webp: one would be lost"},
      {{"--webp", "same.png", "--record", "same-link.png"},
       "intro: --webp and --record name the same file (same.png and same-link.png)"},
      {{"--gif", "same.png", "--record", "same-link.png"},
       "intro: --gif and --record name the same file (same.png and same-link.png)"},
      {{"--screenshot", "pictures/../same.png", "--record", "same.png"},
       "intro: --screenshot and --record name the same file"},
  };
  const std::string text = readFile(path("K7.ASC"));
  const std::string next = readFile(path("MAIN.GLX"));
  const std::string itself = readFile(program);
  const auto before = names();
  for (const auto& c : cases) {
    const auto run = intro(c.options, program);
    EXPECT_EQ(run.exitStatus, 2) << c.message;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.message << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.message;  // the next program never ran
  }
  EXPECT_TRUE(readFile(path("K7.ASC")) == text);
  EXPECT_TRUE(readFile(path("MAIN.GLX")) == next);
  EXPECT_TRUE(readFile(program) == itself);
  EXPECT_EQ(names(), before);  // nothing made, nothing left over
}

// Descriptors that cannot take a picture: a closed standard output (the run gets a
// /dev/null in its place that would discard it) and one open for reading only, on devices of the
// run's own.
TEST_F(OutputFiles, ADescriptorThatCannotTakeAPictureIsRefused) {
  struct Case {
    const char* redirected;  // the shell's words after the intro's command line
    const char* options;
    const char* message;
  };
  const std::vector<Case> cases{
      {">&-", "--gif -", "intro: --gif: -: standard output is closed\n"},
      {">&-", "--gif /dev/stdout", "intro: --gif: /dev/stdout: standard output is closed\n"},
      {"0</dev/null", "--screenshot /dev/fd/0",
       "intro: --screenshot: /dev/fd/0: descriptor 0 is open for reading only\n"},
      {"0</dev/null", "--screenshot /dev/stdin",
       "intro: --screenshot: /dev/stdin: descriptor 0 is open for reading only\n"},
      {"5<K7.ASC", "--record /proc/self/fd/5",
       "intro: --record: /proc/self/fd/5: descriptor 5 is open for reading only\n"},
  };
  const std::string noDevices = testing_support::noOwnDevices();
  bool leftOut = false;
  for (const auto& c : cases) {
    const std::string line = "exec \"$0\" --instant " + std::string(c.options) + " " + c.redirected;
    const bool systemName = line.find("/dev/") != std::string::npos;
    if (systemName && !noDevices.empty()) {
      leftOut = true;
      continue;
    }
    const std::vector<std::string> argv{"/bin/sh", "-c", line, kIntro};
    const auto run = runProcess(systemName ? withOwnDevices(argv) : argv, dir_.dir());
    EXPECT_EQ(run.exitStatus, 2) << line;
    EXPECT_EQ(run.err, c.message) << line;
    EXPECT_EQ(run.out, "") << line;
  }
  if (leftOut) GTEST_SKIP() << "the cases of names under /dev left out: " << noDevices;
}

// A number as a name's last part is a descriptor only in this process's own list of them
// (/dev/fd/3, /proc/self/fd/3): in any other folder, one named fd too, it is a file of that
// name, and the descriptor of that number, open on another file, gets nothing.
TEST_F(OutputFiles, ANumberInAnOrdinaryFolderIsAFileOfThatName) {
  fs::create_directory(path("shots"));
  fs::create_directory(path("fd"));
  const std::string line =
      "exec \"$0\" --instant --screenshot shots/3 --gif fd/4 --record 5 3>three 4>four 5>five";
  const auto run = runProcess({"/bin/sh", "-c", line, kIntro}, dir_.dir());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(readFile(path("shots/3")).substr(0, 8), kPng);
  EXPECT_EQ(readFile(path("fd/4")).substr(0, 6), "GIF89a");
  EXPECT_EQ(readFile(path("5")).rfind("{\"version\": 2", 0), 0u);
  for (const char* descriptorFile : {"three", "four", "five"}) {
    EXPECT_EQ(fs::file_size(path(descriptorFile)), 0u) << descriptorFile;
  }
}

// A link whose target ends in "/" names a folder, as it does for the kernel: never a file,
// whether the folder is there or not yet, and through a second link too. Nothing is made.
TEST_F(OutputFiles, ALinkWhoseTargetEndsInASlashIsRefusedAsAFolder) {
  fs::create_directory(path("pictures"));
  fs::create_symlink("pictures/", path("there.png"));
  fs::create_symlink("later/", path("later.png"));
  fs::create_symlink(path("pictures") + "/", path("absolute.gif"));
  fs::create_symlink("later.png", path("through.cast"));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--screenshot", "there.png"},
       "intro: --screenshot: there.png: the link there.png leads to a folder\n"},
      {{"--screenshot", "later.png"},
       "intro: --screenshot: later.png: the link later.png leads to a folder\n"},
      {{"--gif", "absolute.gif"},
       "intro: --gif: absolute.gif: the link absolute.gif leads to a folder\n"},
      {{"--record", "through.cast"},
       "intro: --record: through.cast: the link later.png leads to a folder\n"},
  };
  const auto before = names();
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(options[1]);
    const auto run = intro(options);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(run.out, "");  // the next program never ran
  }
  EXPECT_EQ(names(), before);
  EXPECT_TRUE(fs::is_empty(path("pictures")));
}

// An output that reaches one of the intro's inputs through links, wherever the link is: the
// output's name, a folder on its way, or the diskette's own K7.ASC and MAIN.GLX, which may be
// links to files kept elsewhere. Each is refused as that input and left as it was.
TEST_F(OutputFiles, AnOutputThatReachesAnInputThroughALinkIsThatInput) {
  fs::create_directory(path("keep"));
  for (const char* name : {"K7.ASC", "MAIN.GLX"}) {
    fs::rename(path(name), path(std::string("keep/") + name));
    fs::create_symlink(std::string("keep/") + name, path(name));
  }
  fs::create_symlink(".", path("here"));
  fs::create_symlink("keep", path("kept"));
  fs::create_symlink("K7.ASC", path("text-link.gif"));
  fs::create_symlink(path("keep/MAIN.GLX"), path("program-link.png"));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--gif", "keep/K7.ASC"}, "intro: --gif: keep/K7.ASC: is the intro text K7.ASC"},
      {{"--screenshot", "kept/MAIN.GLX"},
       "intro: --screenshot: kept/MAIN.GLX: is the next program MAIN.GLX"},
      {{"--record", "here/K7.ASC"}, "intro: --record: here/K7.ASC: is the intro text K7.ASC"},
      {{"--gif", "text-link.gif"}, "intro: --gif: text-link.gif: is the intro text K7.ASC"},
      {{"--screenshot", "program-link.png"},
       "intro: --screenshot: program-link.png: is the next program MAIN.GLX"},
      {{"--record", "here/kept/../keep/K7.ASC"},
       "intro: --record: here/kept/../keep/K7.ASC: is the intro text K7.ASC"},
      // A new name that the intro's lookup would take for its file, in its folder reached
      // through a link.
      {{"--gif", "here/main.glx"},
       "intro: --gif: here/main.glx: the intro would take it for the next program MAIN.GLX"},
  };
  const std::string text = readFile(path("K7.ASC"));
  const std::string program = readFile(path("MAIN.GLX"));
  const auto before = names();
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(options[1]);
    const auto run = intro(options);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err.rfind(message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");  // the next program never ran
  }
  EXPECT_TRUE(readFile(path("K7.ASC")) == text);
  EXPECT_TRUE(readFile(path("MAIN.GLX")) == program);
  EXPECT_TRUE(fs::is_symlink(path("K7.ASC")));
  EXPECT_TRUE(fs::is_symlink(path("MAIN.GLX")));
  EXPECT_EQ(names(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("keep")), fs::directory_iterator()), 2);
}

// A name as long as a name may be (255 bytes) still has room for the temporary file beside
// it, which is made before the start.
TEST_F(OutputFiles, ANameOfTheLongestLengthIsWritten) {
  const std::string name = std::string(251, 'n') + ".png";
  ASSERT_EQ(name.size(), 255u);
  const auto run = intro({"--screenshot", name, "--gif", std::string(251, 'g') + ".gif"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(readFile(path(name)).substr(0, 8), kPng);
  EXPECT_EQ(names().size(), 4u);  // the two inputs, the two pictures: no temporary file left
}

// The kernel's protected-links rule, whatever the system's setting: in a sticky folder
// that everyone may write to, a link is followed only by the user it belongs to, or when
// it belongs to the folder's owner. The link points at a file that both root and nobody
// may write. Run by an ordinary user, who can make no other user's links or folders, only
// the cases of one user are played, that user taking root's part.
TEST_F(OutputFiles, ALinkInASharedFolderIsFollowedOnlyAsTheKernelWould) {
  const bool root = isRoot();
  constexpr uid_t kRoot = 0;
  constexpr uid_t kNobody = 65534;
  constexpr uid_t kOther = 4321;
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    uid_t runner;
    bool followed;
  };
  const std::vector<Case> cases{
      {"root, nobody's link in root's /tmp", 01777, kRoot, kNobody, kRoot, false},
      {"root, its own link", 01777, kRoot, kRoot, kRoot, true},
      {"root, a link of the folder's owner", 01777, kOther, kOther, kRoot, true},
      {"nobody, its own link", 01777, kRoot, kNobody, kNobody, true},
      {"nobody, root's link in another's folder", 01777, kOther, kRoot, kNobody, false},
      {"nobody, another's link in root's folder", 01777, kRoot, kOther, kNobody, false},
      {"root, a folder that is not sticky", 00777, kRoot, kNobody, kRoot, true},
      {"root, a sticky folder not everyone may write", 01775, kRoot, kNobody, kRoot, true},
  };
  ASSERT_EQ(::chmod(dir_.dir().c_str(), 0755), 0);
  const std::string target = path("target.png");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool oneUser = c.folderOwner == kRoot && c.linkOwner == kRoot && c.runner == kRoot;
    if (!root && !oneUser) continue;
    fs::remove_all(path("shared"));
    fs::create_directory(path("shared"));
    ASSERT_EQ(::chmod(path("shared").c_str(), c.folderMode), 0);
    writeFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    fs::create_symlink(target, path("shared/x.png"));
    if (root) {
      ASSERT_EQ(::chown(path("shared").c_str(), c.folderOwner, c.folderOwner), 0);
      ASSERT_EQ(::lchown(path("shared/x.png").c_str(), c.linkOwner, c.linkOwner), 0);
    }
    const std::vector<std::string> options{"--screenshot", "shared/x.png"};
    const auto run = c.runner == kRoot ? intro(options) : asNobody(options);
    EXPECT_TRUE(fs::is_symlink(path("shared/x.png")));
    if (c.followed) {
      EXPECT_EQ(run.exitStatus, 0) << run.err;
      EXPECT_EQ(readFile(target).substr(0, 8), kPng);
    } else {
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_EQ(run.err,
                "intro: --screenshot: shared/x.png: the link shared/x.png belongs to another "
                "user in a shared folder (sticky and writable by all), so it is not followed\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(readFile(target), "old");
    }
  }

  if (!root) return;
  // Nor does such a link make a new file for root, whether it is the last part of the name
  // or a folder on the way.
  fs::remove_all(path("shared"));
  fs::create_directory(path("shared"));
  ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
  fs::create_directory(path("root-only"));
  ASSERT_EQ(::chmod(path("root-only").c_str(), 0700), 0);
  fs::create_symlink(path("root-only/new.png"), path("shared/dangling.png"));
  fs::create_symlink(path("root-only"), path("shared/folder"));
  const std::pair<const char*, const char*> links[] = {
      {"shared/dangling.png", "shared/dangling.png"},
      {"shared/folder/new.png", "shared/folder"},
  };
  for (const auto& [name, link] : links) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::lchown(path(link).c_str(), kNobody, kNobody), 0);
    const auto run = intro({"--screenshot", name});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("so it is not followed"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(path("root-only/new.png")));
  }
}

// Pictures whose folder goes away during the run cannot be written: the hand-over still
// comes, and each picture's failure is a line of its own that names the program.
TEST_F(OutputFiles, PicturesWhoseFolderWentAwayAreReportedALineEach) {
  fs::create_directory(path("pictures"));
  testing_support::PtyProcess run(
      {kIntro, "--screenshot", "pictures/shot.png", "--gif", "pictures/run.gif"}, dir_.dir());
  // The intro has started once the cursor is hidden: its pictures are open by then.
  ASSERT_TRUE(run.runUntil([&] { return run.output().find("\x1b[?25l") != std::string::npos; }))
      << run.errorOutput();
  fs::remove_all(path("pictures"));
  const auto end = run.wait();
  EXPECT_EQ(end.exitStatus, 0) << run.errorOutput();
  // Handed over all the same: the next program's line is on the terminal.
  const std::string nextLine = kNextProgramLine.substr(0, kNextProgramLine.size() - 1);
  EXPECT_NE(run.output().find(nextLine), std::string::npos);
  const std::string err = run.errorOutput();
  EXPECT_NE(err.find("intro: --screenshot: pictures/shot.png: cannot "), std::string::npos) << err;
  EXPECT_NE(err.find("intro: --gif: pictures/run.gif: cannot "), std::string::npos) << err;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("intro: ", 0), 0u) << line;
}

TEST_F(OutputFiles, ARunCutShortLeavesTheTargetAsItWas) {
  writeFile(path("shot.png"), "old");
  testing_support::PtyProcess cut({kIntro, "--screenshot", "shot.png"}, dir_.dir());
  // The intro has started once the cursor is hidden: its pictures are open by then.
  ASSERT_TRUE(cut.runUntil([&] { return cut.output().find("\x1b[?25l") != std::string::npos; }))
      << cut.errorOutput();
  cut.sendSignal(SIGKILL);
  const auto end = cut.wait();
  EXPECT_EQ(end.signal, SIGKILL);
  EXPECT_EQ(readFile(path("shot.png")), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"K7.ASC", "MAIN.GLX", "shot.png"}));
}

}  // namespace

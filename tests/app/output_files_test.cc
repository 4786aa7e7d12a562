// Where pictures go: each kind of file a name can stand for, on real runs of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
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
  testing_support::ProcessRun intro(const std::vector<std::string>& options) {
    std::vector<std::string> argv{kIntro, "--instant"};
    argv.insert(argv.end(), options.begin(), options.end());
    return runProcess(argv, dir_.dir());
  }
  // The intro run by root as the ordinary user nobody.
  testing_support::ProcessRun asNobody(const std::vector<std::string>& options) {
    std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  "--clear-groups",   kIntro,          "--instant"};
    argv.insert(argv.end(), options.begin(), options.end());
    return runProcess(argv, dir_.dir());
  }
  // The names in the folder, so that a left-over temporary file shows.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_.dir())) {
      all.push_back(entry.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    return all;
  }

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

// An ordinary user (nobody, started by root) writing over files in a shared folder with
// the sticky bit, as /tmp: a file it may not write is refused before the start; another
// user's that it may write, or its own in a folder it may not add to, is written in
// place, keeping its owner and mode.
TEST_F(OutputFiles, AnOrdinaryUserWritesOnlyWhatItMayAndKeepsTheOwner) {
  if (!isRoot()) GTEST_SKIP() << "files of another user need root to make";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chmod(dir_.dir().c_str(), 01777), 0);
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    int status;
    const char* message;  // the start of standard error when refused
  };
  const std::vector<Case> cases{
      {"roots-readable.png", 0, 0644, 2, "intro: --screenshot: roots-readable.png: cannot write: "},
      {"roots-secret.png", 0, 0600, 2, "intro: --screenshot: roots-secret.png: cannot write: "},
      {"roots-shared.png", 0, 0666, 0, ""},
      {"own.png", kNobody, 0600, 0, ""},
      {"locked/own.png", kNobody, 0600, 0, ""},  // in a folder only root may add to
  };
  fs::create_directory(path("locked"));
  const std::string old(100000, 'x');  // longer than the picture: what is left over goes
  for (const auto& c : cases) {
    writeFile(path(c.name), old);
    ASSERT_EQ(::chown(path(c.name).c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(path(c.name).c_str(), c.mode), 0);
    const auto run = asNobody({"--screenshot", c.name});
    EXPECT_EQ(run.exitStatus, c.status) << c.name << ": " << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner) << c.name;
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
  // The system's devices, which no user may replace.
  const auto devices = asNobody({"--screenshot", "/dev/null", "--gif", "/dev/stdout"});
  EXPECT_EQ(devices.exitStatus, 0) << devices.err;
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

// Character devices made in the folder: a null device takes everything, a full device
// fails every write. Only root may make them.
TEST_F(OutputFiles, ACharacterDeviceIsWrittenInPlaceAndNeverReplaced) {
  if (!isRoot()) GTEST_SKIP() << "making device files needs root (mknod)";
  ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  for (const char* option : {"--screenshot", "--gif", "--record"}) {
    const auto run = intro({option, "null"});
    EXPECT_EQ(run.exitStatus, 0) << option << run.err;
    EXPECT_EQ(run.err, "") << option;
    const auto full = intro({option, "full"});
    EXPECT_EQ(full.exitStatus, option == std::string("--record") ? 2 : 0) << option;
    EXPECT_NE(full.err.find(std::string("intro: ") + option +
                            ": full: cannot write: No space left on device"),
              std::string::npos)
        << option << ": " << full.err;
  }
  for (const char* device : {"null", "full"}) {
    struct stat st {};
    ASSERT_EQ(::stat(path(device).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }
  const auto packed = runProcess({kGlx, "pack", "/bin/sh", "-o", "null"}, dir_.dir());
  EXPECT_EQ(packed.exitStatus, 0) << packed.err;
  EXPECT_TRUE(fs::is_character_file(path("null")));
}

TEST_F(OutputFiles, TheSystemsNullDeviceWorksForAnOrdinaryUserToo) {
  const auto run = intro({"--screenshot", "/dev/null", "--gif", "/dev/stdout"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 6), "GIF89a");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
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

  // On a terminal too: the picture is the only thing the intro writes there.
  testing_support::PtyProcess onTerminal({kIntro, "--instant", "--screenshot", "-"}, dir_.dir());
  const auto end = onTerminal.wait();
  EXPECT_EQ(end.exitStatus, 0) << onTerminal.errorOutput();
  EXPECT_EQ(onTerminal.output().find("\x1b[?25l"), std::string::npos);  // never hides the cursor
  EXPECT_EQ(onTerminal.output().rfind("\x89PNG", 0), 0u);
}

TEST_F(OutputFiles, NamesThatCannotBeWrittenStopTheRunBeforeAnythingIsShown) {
  struct Case {
    std::vector<std::string> options;
    const char* message;
  };
  const std::vector<Case> cases{
      {{"--screenshot", ""}, "intro: --screenshot: an empty file name"},
      {{"--screenshot", "/proc/nope.png"}, "intro: --screenshot: /proc/nope.png: "},
      {{"--gif", "no-such-folder/a.gif"}, "intro: --gif: no-such-folder/a.gif: "},
      {{"--record", "."}, "intro: --record: .: is a folder"},
      {{"--gif", "-", "--record", "-"}, "intro: only one of --screenshot, --gif and --record"},
  };
  for (const auto& c : cases) {
    const auto run = intro(c.options);
    EXPECT_EQ(run.exitStatus, 2) << c.message;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.message << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.message;  // the next program never ran
  }
}

TEST_F(OutputFiles, ARunCutShortLeavesTheTargetAsItWas) {
  writeFile(path("shot.png"), "old");
  testing_support::PtyProcess cut({kIntro, "--screenshot", "shot.png"}, dir_.dir());
  cut.runFor(0.5);
  cut.sendSignal(SIGKILL);
  cut.wait();
  EXPECT_EQ(readFile(path("shot.png")), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"K7.ASC", "MAIN.GLX", "shot.png"}));
}

}  // namespace

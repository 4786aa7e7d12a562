// Pictures on a system that holds back what writing them needs: no /proc, a full disk, a
// file-size limit; on real runs of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/diskette.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/wait_limit.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kIntro;
using testing_support::ProcessRun;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::TempDir;
using testing_support::writeFile;

const std::string kPng = "\x89PNG\r\n\x1a\n";
// A status the tests' own set-up scripts end with when the set-up, not the program, failed.
constexpr int kSetUpFailed = 125;

// `script` run by /bin/sh in a mount namespace of its own (root's, or for an ordinary user
// one of a user namespace where it is root), with `argv` as its "$@".
std::vector<std::string> inOwnMounts(const std::string& script,
                                     const std::vector<std::string>& argv) {
  std::vector<std::string> wrapped{"/usr/bin/unshare", "--mount"};
  if (::geteuid() != 0) wrapped.insert(wrapped.end(), {"--user", "--map-root-user"});
  wrapped.insert(wrapped.end(), {"--", "/bin/sh", "-c", script, "own-mounts"});
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// `argv` run without the capabilities that let root write in any folder, so that a root
// test sees what an ordinary user would. An ordinary user has none to drop.
std::vector<std::string> withoutCapabilities(bool root, const std::vector<std::string>& argv) {
  std::vector<std::string> wrapped;
  if (root) wrapped = {"/usr/bin/setpriv", "--bounding-set=-all", "--inh-caps=-all"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

class OutputLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"K7.ASC", "MAIN.GLX"}) {
      fs::copy_file(std::string(INTRO_BINARY_DIR "/diskette/") + name, path(name));
    }
  }
  std::string path(const std::string& name) const { return dir_.path(name); }
  std::vector<std::string> names() const { return dir_.names(); }

  TempDir dir_;
};

// Without /proc an unnamed temporary file could never be given its name: each picture is
// written to a named one beside its target instead, which takes the target's place as
// ever, and none is left behind; a socket is reached by its name. Run in a mount
// namespace with a tmpfs over /proc.
TEST_F(OutputLimits, WithoutProcEveryPictureIsWrittenAndNoTemporaryFileIsLeft) {
#ifdef INTRO_TESTS_SANITIZED
  GTEST_SKIP() << "the sanitizers' run time needs /proc, which this run hides";
#endif
  const std::string hideProc = "mount -t tmpfs intro-test-proc /proc || exit 125\n";
  const ProcessRun probe =
      runProcess(inOwnMounts(hideProc + "test ! -e /proc/self/fd", {}), dir_.dir());
  if (probe.exitStatus != 0) {
    GTEST_SKIP() << "no mount namespace with /proc hidden here: " << probe.err;
  }
  writeFile(path("old.gif"), "old");
  // A socket, reached by its name too, whose reader here takes the recording.
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = path("sock");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  std::string recorded;
  std::thread reader([&] {
    const int peer = ::accept(listening, nullptr, nullptr);
    char buffer[4096];
    for (ssize_t got; peer >= 0 && (got = ::read(peer, buffer, sizeof buffer)) > 0;) {
      recorded.append(buffer, static_cast<std::size_t>(got));
    }
    if (peer >= 0) ::close(peer);
  });
  const ProcessRun run = runProcess(
      inOwnMounts(hideProc + "exec \"$@\"", {kIntro, "--instant", "--screenshot", "shot.png",
                                             "--gif", "old.gif", "--record", "sock"}),
      dir_.dir());
  if (run.exitStatus != 0) ::shutdown(listening, SHUT_RDWR);  // no connection may come
  reader.join();
  ::close(listening);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(path("shot.png")).substr(0, 8), kPng);
  EXPECT_EQ(readFile(path("old.gif")).substr(0, 6), "GIF89a");
  EXPECT_EQ(recorded.substr(0, 13), "{\"version\": 2");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"K7.ASC", "MAIN.GLX", "old.gif", "shot.png", "sock"}));
}

// A file in a folder the program may not add to is written in place. When the new
// contents do not fit (a full file system, a file-size limit) its old bytes stay as they
// were, and the message says why; the GIF is larger than the old file's blocks.
TEST_F(OutputLimits, AFileWrittenInPlaceKeepsItsOldBytesWhenTheNewOnesDoNotFit) {
  const bool root = ::geteuid() == 0;
  std::string old(10000, '\0');
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7 + i / 251);
  writeFile(path("old.gif"), old);
  auto gifTo = [](const std::string& name) {
    return std::vector<std::string>{kIntro, "--instant", "--gif", name};
  };

  // A file-size limit below the GIF's size, in the test's own folder: no mount needed.
  fs::create_directory(path("locked"));
  fs::copy_file(path("old.gif"), path("locked/old.gif"));
  fs::permissions(path("locked"), fs::perms(0555));
  std::vector<std::string> limited = gifTo("locked/old.gif");
  limited.insert(limited.begin(), {"/usr/bin/prlimit", "--fsize=16384", "--"});
  const ProcessRun run = runProcess(withoutCapabilities(root, limited), dir_.dir());
  fs::permissions(path("locked"), fs::perms(0755));
  EXPECT_NE(run.err.find("intro: --gif: locked/old.gif: cannot write: File too large"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(readFile(path("locked/old.gif")) == old) << "the old bytes are gone";

  // A 64 KiB tmpfs over "full", filled up, in a mount namespace; the file is copied out
  // as the run left it before the namespace goes.
  fs::create_directory(path("full"));
  const ProcessRun probe = runProcess(inOwnMounts("mount -t tmpfs none full", {}), dir_.dir());
  if (probe.exitStatus != 0) {
    GTEST_SKIP() << "the full tmpfs needs a mount namespace, which cannot be had here: "
                 << probe.err;
  }
  const std::string fullDisk =
      "mount -t tmpfs -o size=64k intro-test-full full || exit 125\n"
      "mkdir full/locked && cp old.gif full/locked/old.gif && chmod 0555 full/locked || exit 125\n"
      "cat /dev/zero > full/filler 2>/dev/null\n"
      "\"$@\"\n"
      "status=$?\n"
      "cp full/locked/old.gif after.gif || exit 125\n"
      "exit $status\n";
  const ProcessRun full = runProcess(
      inOwnMounts(fullDisk, withoutCapabilities(root, gifTo("full/locked/old.gif"))), dir_.dir());
  EXPECT_NE(full.exitStatus, kSetUpFailed) << full.err;
  EXPECT_EQ(full.exitStatus, 0) << "the hand-over still comes: " << full.err;
  EXPECT_NE(
      full.err.find("intro: --gif: full/locked/old.gif: cannot write: No space left on device"),
      std::string::npos)
      << full.err;
  EXPECT_TRUE(readFile(path("after.gif")) == old) << "the old bytes are gone";
}

// The intro run with `out` as its standard output and standard error in `errFile`, in
// `dir`; its exit status, or -1 when it had not ended within the wait limit (it is then
// killed).
int runWithOutput(const std::vector<std::string>& argv, const std::string& dir, int out,
                  const std::string& errFile) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(127);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  const bool ended =
      testing_support::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 60);
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A GIF to a socket or a pipe whose reader never reads, with less room than the GIF takes:
// the output is given up once the reader has taken nothing for a while, the failure is
// reported, and the hand-over comes (the reader is never read while the run lasts).
TEST_F(OutputLimits, AReaderThatNeverReadsHoldsTheHandOverNoLonger) {
  constexpr int kSmallRoom = 4096;
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "a socket" : "a pipe");
    int ends[2];
    if (socket) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      ASSERT_EQ(::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &kSmallRoom, sizeof kSmallRoom), 0);
      ASSERT_EQ(::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &kSmallRoom, sizeof kSmallRoom), 0);
    } else {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ASSERT_GT(::fcntl(ends[1], F_SETPIPE_SZ, kSmallRoom), 0);
    }
    // A next program that writes nothing there, which would wait for the reader too.
    const testing_support::Diskette quiet;
    const int status = runWithOutput({kIntro, "--instant", "--gif", "-"}, quiet.dir(), ends[1],
                                     quiet.path("err.txt"));
    ::close(ends[0]);
    ::close(ends[1]);
    const std::string err = readFile(quiet.path("err.txt"));
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(quiet.handedOver());
    EXPECT_NE(err.find("intro: --gif: -: cannot write: its reader took nothing for "),
              std::string::npos)
        << err;
  }
}

}  // namespace

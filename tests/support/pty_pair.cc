/*
 * Gives a test both ends of a pseudo-terminal inside one process, so it can play the terminal
 * while the code under test uses the slave end. Bytes sent go in through the master and wait in
 * the slave's input queue, and what the code writes comes back out of the master. That output is
 * either read on demand or, once keepReading() has started its thread, gathered in a buffer shared
 * under a mutex. The functions at the end fork a child in a new session, where a slave can become
 * the controlling terminal.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "host/posix/posix_io.h"

namespace testing_support {

namespace {

std::string readReadyBytes(int fd) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  char buffer[4096];
  // A zero timeout makes this a look rather than a wait: an empty queue ends the loop at once.
  while (::poll(&p, 1, 0) > 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace

PtyPair::PtyPair() {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(master);
  ::unlockpt(master);
  slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  termios t{};
  ::tcgetattr(slave, &t);
  // Without ICANON a byte can be read before any line end arrives, and without ECHO what the test
  // sends does not come back on the master as output.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  ::tcsetattr(slave, TCSANOW, &t);
}

PtyPair::~PtyPair() {
  stop_ = true;
  // The thread still polls the master, so it is joined before the descriptors are closed.
  if (reader_.joinable()) reader_.join();
  ::close(slave);
  ::close(master);
}

std::string PtyPair::readMaster(std::size_t size) {
  std::string got;
  char buffer[256];
  // The result can be longer than `size`, since each read takes up to 256 bytes of what is there.
  while (got.size() < size) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void PtyPair::keepReading() {
  reader_ = std::thread([this] {
    char buffer[65536];
    while (!stop_) {
      pollfd p{master, POLLIN, 0};
      // The 10 ms timeout bounds how long the destructor waits for the thread to see stop_.
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) continue;
      const std::lock_guard<std::mutex> lock(mutex_);
      read_.append(buffer, static_cast<std::size_t>(n));
    }
  });
}

std::string PtyPair::written() {
  if (!reader_.joinable()) return readReadyBytes(master);
  // What the terminal has on its way is read before the bytes are taken: until the master
  // side has held nothing for a while.
  ::tcdrain(slave);
  std::string bytes;
  constexpr int kQuietLooks = 10;
  // Ten empty looks in a row, about 20 ms, count as the end. One look is not enough: bytes the
  // thread has read but not yet appended show neither in FIONREAD nor in read_.
  for (int quiet = 0; quiet < kQuietLooks;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int unread = 0;
    if (::ioctl(master, FIONREAD, &unread) != 0) unread = 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (read_.empty() && unread == 0) {
      ++quiet;
      continue;
    }
    bytes += read_;
    read_.clear();
    quiet = 0;
  }
  return bytes;
}

std::string PtyPair::pendingInput() {
  return readReadyBytes(slave);
}

int PtyPair::unreadInput() const {
  int unread = 0;
  // -1 tells a failed query from an empty queue, which gives 0.
  if (::ioctl(slave, FIONREAD, &unread) != 0) return -1;
  return unread;
}

void PtyPair::send(const std::string& bytes) {
  std::string ignored;
  host::writeAll(master, bytes, &ignored);
}

void PtyPair::resize(int rows, int columns, int xPixels, int yPixels) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_xpixel = static_cast<unsigned short>(xPixels);
  size.ws_ypixel = static_cast<unsigned short>(yPixels);
  ::ioctl(master, TIOCSWINSZ, &size);
}

void onControllingTerminal(const std::function<void()>& body) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    // A new session starts without a controlling terminal and the child leads it, both of which
    // TIOCSCTTY needs.
    if (::setsid() < 0) {
      std::perror("a session of its own");
      ::_exit(2);
    }
    body();
    // _exit does not flush stdio, so failure messages still buffered would be lost without this.
    std::fflush(stdout);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (above)";
}

bool makeControlling(PtyPair& pty) {
  return ::ioctl(pty.slave, TIOCSCTTY, 0) == 0;
}

bool keysCanBeGivenBack(PtyPair& pty) {
  char c = '?';
  if (::ioctl(pty.slave, TIOCSTI, &c) != 0) return false;
  // Reading the key back both proves that it arrived and empties the queue again.
  return pty.pendingInput() == "?";
}

}  // namespace testing_support

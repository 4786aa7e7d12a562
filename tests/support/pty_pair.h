#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// A pseudo-terminal in this process: the test is the terminal on the master side, the code
// under test has the slave side, with echo and line editing off.
struct PtyPair {
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Reads the master side until `size` bytes came or it ends.
  std::string readMaster(std::size_t size);
  // From now on a thread reads the master side as a terminal does, so that no write to
  // the slave side blocks; written() gives what it read.
  void keepReading();
  // What the code wrote to the terminal since the last call, without waiting for more.
  std::string written();
  // What waits in the terminal's input for its next reader, read now.
  std::string pendingInput();
  // How many bytes the terminal sent that the slave side has not read yet.
  int unreadInput() const;
  // Bytes the terminal sends (keys, replies), all of them.
  void send(const std::string& bytes);
  // The window takes this size, in cells and pixels.
  void resize(int rows, int columns, int xPixels, int yPixels);

  int master = -1;
  int slave = -1;

 private:
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string read_;
};

// Runs `body` in a child process whose controlling terminal `body` makes a pty's
// (makeControlling), as an intro's is when a user starts it: the kernel lets an ordinary
// user give keys back (TIOCSTI) only to that terminal. The child's failures are its own
// test's; the child ends with the test. SIGHUP is ignored in the child, so that closing the
// pty at its end does not end it.
void onControllingTerminal(const std::function<void()>& body);
// The pty's slave side becomes this process's controlling terminal; whether it did.
bool makeControlling(PtyPair& pty);

// Whether the kernel gives a key back to this terminal now: a kernel without legacy
// TIOCSTI refuses it to everyone without CAP_SYS_ADMIN, whatever the terminal. The key is
// read back, so the queue is as before.
bool keysCanBeGivenBack(PtyPair& pty);

}  // namespace testing_support

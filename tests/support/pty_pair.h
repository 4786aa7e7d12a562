#pragma once

#include <atomic>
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

}  // namespace testing_support

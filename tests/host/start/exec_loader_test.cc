#include "host/start/exec_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "host/start/start_check.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using host::FileState;

bool append(pc::ProgramImage& image, const std::string& bytes) {
  return image.append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) ==
         pc::AppendResult::Kept;
}

TEST(ExecLoader, TakesTheRoomAtOnceAndNoMoreThanIt) {
  host::ExecLoader loader;
  // Refused before any memory is reserved: reserving it would take the machine's memory.
  EXPECT_EQ(loader.newImage(host::kMaxProgramBytes + 1), nullptr);
  auto image = loader.newImage(10);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(append(*image, "#!/bin/sh\n"));
  EXPECT_FALSE(append(*image, "x"));
}

// An image answers for the bytes appended to it, wherever in them the check must look.
TEST(ExecLoader, AnImageChecksTheBytesItHolds) {
  const std::string shell = testing_support::readFile("/bin/sh");
  const std::vector<std::pair<std::string, std::optional<pc::StartFailure>>> cases{
      {shell, std::nullopt},
      {shell.substr(0, 64), pc::StartFailure::NotAProgram},
      {"#!/bin/sh\n", std::nullopt},
      {"#!/nonexistent\n", pc::StartFailure::InterpreterMissing},
  };
  host::ExecLoader loader;
  EXPECT_EQ(loader.largestProgram(), host::kMaxProgramBytes);
  for (const auto& [bytes, failure] : cases) {
    auto image = loader.newImage(bytes.size());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(append(*image, bytes));
    const pc::StartVerdict verdict = image->check();
    EXPECT_EQ(verdict.failure, failure) << bytes.substr(0, 16) << ": " << verdict.reason;
  }
}

TEST(ProgramFileState, SaysWhetherAProgramFileCanBeStarted) {
  testing_support::TempDir dir;
  const std::string plain = dir.path("plain");
  ::close(::open(plain.c_str(), O_WRONLY | O_CREAT, 0644));
  const std::vector<std::pair<std::string, FileState>> cases{
      {"/bin/sh", FileState::Runnable},       {dir.path("nothing"), FileState::Missing},
      {plain + "/below", FileState::Missing}, {plain, FileState::NotAllowed},
      {dir.dir(), FileState::NotAllowed},
  };
  for (const auto& [path, state] : cases) EXPECT_EQ(host::programFileState(path), state) << path;
}

// A failed start returns, and the process goes on; run in a child, since the start marks
// this process's descriptors to close on a later exec.
TEST(ExecLoader, AFailedStartReturnsWithTheReason) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    host::ExecLoader loader;
    auto image = loader.newImage(16);
    const bool appended = image && append(*image, "#!/nonexistent\n");
    std::string why;
    const pc::StartFailure failure = appended ? image->start("MAIN.GLX", pc::HandoverBytes{}, why)
                                              : pc::StartFailure::NotAProgram;
    const std::string report =
        std::to_string(static_cast<int>(failure == pc::StartFailure::InterpreterMissing)) + why;
    ::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(report, "1the script's interpreter is not there (No such file or directory)");
}

TEST(OpenClosedStandardDescriptors, PutsTheNullDeviceOnEachClosedOne) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The lowest free number above the standard ones, whatever the test was started with.
    const int spare = ::dup(1);
    ::close(spare);
    ::close(0);
    ::close(2);
    host::openClosedStandardDescriptors();
    struct stat in {
    }, err{}, null{};
    const int spareAfter = ::dup(1);
    // Standard input is open for reading and standard error for writing, as a program
    // that reads one and reports on the other expects.
    const bool ok = ::fstat(0, &in) == 0 && ::fstat(2, &err) == 0 &&
                    ::stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev &&
                    err.st_rdev == null.st_rdev && spareAfter == spare &&
                    (::fcntl(0, F_GETFL) & O_ACCMODE) == O_RDONLY &&
                    (::fcntl(2, F_GETFL) & O_ACCMODE) == O_WRONLY;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// An output file once opened: the folder its name led to is where the file is written, whatever
// happens to the name's links meanwhile, and a descriptor's name is the descriptor.
#include "host/output/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

// The name goes through a link to a folder; the link is turned to another folder between
// the start and the end of the run. The picture is still written where the name led at the start.
TEST(OutputFile, ALinkChangedDuringTheRunCannotRedirectTheFile) {
  testing_support::TempDir dir;
  fs::create_directory(dir.path("chosen"));
  fs::create_directory(dir.path("elsewhere"));
  fs::create_symlink("chosen", dir.path("pictures"));
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing file" : "a new name");
    if (existing) testing_support::writeFile(dir.path("chosen/shot.png"), "old");
    std::string err;
    auto file = host::OutputFile::open(dir.path("pictures/shot.png"), &err);
    ASSERT_TRUE(file) << err;
    fs::remove(dir.path("pictures"));
    fs::create_symlink("elsewhere", dir.path("pictures"));
    ASSERT_TRUE(file->write(std::string_view("new"), &err)) << err;
    ASSERT_TRUE(file->commit(&err)) << err;
    EXPECT_EQ(readFile(dir.path("chosen/shot.png")), "new");
    EXPECT_FALSE(fs::exists(dir.path("elsewhere/shot.png")));
    fs::remove(dir.path("pictures"));
    fs::create_symlink("chosen", dir.path("pictures"));
  }
}

// Each name of a descriptor of this process stands for that descriptor, through the links
// that lead to the process's own list of descriptors.
TEST(OutputFile, ADescriptorsNamesAreTheDescriptor) {
  testing_support::TempDir dir;
  const int fd = ::open(dir.path("target").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string number = std::to_string(fd);
  for (const auto& name :
       std::vector<std::string>{"/dev/fd/" + number, "/proc/self/fd/" + number,
                                "/proc/thread-self/fd/" + number, "/dev/../dev/fd/" + number}) {
    SCOPED_TRACE(name);
    std::string err;
    auto file = host::OutputFile::open(name, &err);
    ASSERT_TRUE(file) << err;
    ASSERT_TRUE(file->write(std::string_view("x"), &err)) << err;
    ASSERT_TRUE(file->commit(&err)) << err;
  }
  ::close(fd);
  EXPECT_EQ(readFile(dir.path("target")), "xxxx");  // written at the descriptor's offset
  EXPECT_TRUE(fs::is_regular_file(dir.path("target")));
}

}  // namespace

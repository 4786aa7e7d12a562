#include "host/posix/host_disk.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/dos_files.h"
#include "pc/memory_disk.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using pc::DiskError;
using testing_support::writeFile;

// The file's bytes, or the DOS error of opening it.
struct Opened {
  std::string bytes;
  DiskError error = DiskError::None;
};

Opened openOn(pc::Disk& disk, const std::string& name) {
  Opened result;
  auto file = disk.open(name, result.error);
  if (!file) return result;
  std::uint8_t buffer[256];
  pc::DiskError error = DiskError::None;
  for (std::size_t n; (n = file->read(buffer, sizeof buffer, error)) > 0;) {
    result.bytes.append(reinterpret_cast<const char*>(buffer), n);
  }
  result.error = error;
  return result;
}

struct Lookup {
  std::string name;
  std::string bytes;  // what opens
  DiskError error;    // or why nothing does
};

void expectLookups(pc::Disk& disk, const std::vector<Lookup>& cases) {
  for (const auto& c : cases) {
    const Opened opened = openOn(disk, c.name);
    EXPECT_EQ(opened.error, c.error) << c.name;
    EXPECT_EQ(opened.bytes, c.bytes) << c.name;
  }
}

// Both spellings of a name in one folder: each name opens its own file, whatever order the
// folder lists them in; another spelling finds one of them.
TEST(HostDisk, LooksNamesUpAsDosDoesTheExactNameFirst) {
  testing_support::TempDir dir;
  writeFile(dir.path("K7.ASC"), "upper");
  writeFile(dir.path("k7.asc"), "lower");
  writeFile(dir.path("Main.Glx"), "mixed");
  std::filesystem::create_directory(dir.path("Sub"));
  writeFile(dir.path("Sub/Inner.Txt"), "inner");
  std::filesystem::create_symlink("LOOP", dir.path("LOOP"));
  host::HostDisk disk(dir.dir());
  expectLookups(disk, {
                          {"K7.ASC", "upper", DiskError::None},
                          {"k7.asc", "lower", DiskError::None},
                          {"MAIN.GLX", "mixed", DiskError::None},
                          {"sub\\INNER.TXT", "inner", DiskError::None},
                          {"\\Sub\\\\Inner.Txt", "inner", DiskError::None},
                          {"NOTHING", "", DiskError::FileNotFound},
                          {"NOSUB\\INNER.TXT", "", DiskError::PathNotFound},
                          {"MAIN.GLX\\INNER.TXT", "", DiskError::PathNotFound},
                          {"SUB", "", DiskError::AccessDenied},
                          {"LOOP", "", DiskError::PathNotFound},
                          {"", "", DiskError::BadName},
                      });
  const std::string other = openOn(disk, "K7.Asc").bytes;
  EXPECT_TRUE(other == "upper" || other == "lower") << other;
}

// The diskette in a folder and the one in memory find the same file for every name: one
// rule for both. Only the letters A-Z fold; other bytes must match as they are.
TEST(HostDisk, FindsWhatTheDisketteInMemoryFinds) {
  const std::vector<std::pair<std::string, std::string>> files{{"K7.ASC", "upper"},
                                                               {"k7.asc", "lower"},
                                                               {"Main.Glx", "mixed"},
                                                               {"\x82T\xe9.TXT", "accents"}};
  testing_support::TempDir dir;
  pc::MemoryDisk memory;
  for (const auto& [name, bytes] : files) {
    writeFile(dir.path(name), bytes);
    memory.put(name, bytes);
  }
  host::HostDisk folder(dir.dir());
  const std::vector<Lookup> cases{
      {"K7.ASC", "upper", DiskError::None},
      {"k7.asc", "lower", DiskError::None},
      {"MAIN.GLX", "mixed", DiskError::None},
      {"main.glx", "mixed", DiskError::None},
      {"\x82t\xe9.txt", "accents", DiskError::None},
      {"\x90T\xe9.TXT", "", DiskError::FileNotFound},
      {"\x82T\xc9.TXT", "", DiskError::FileNotFound},
      {"MAIN.GL", "", DiskError::FileNotFound},
  };
  expectLookups(memory, cases);
  expectLookups(folder, cases);
}

// The system's errors as the run-time numbers them: file not found 53, path not found 76
// (a link loop is a path that leads nowhere), access denied 75, too many files 67, bad
// file name 64, out of memory 7, and the disk not ready 71 for a failure of the device.
TEST(DiskErrorFor, GivesEachSystemErrorTheRunTimesNumber) {
  const std::vector<std::pair<int, int>> cases{
      {ENOENT, 53},       {ENOTDIR, 76}, {ELOOP, 76},   {EACCES, 75}, {EPERM, 75},
      {EISDIR, 75},       {EROFS, 75},   {ETXTBSY, 75}, {EMFILE, 67}, {ENFILE, 67},
      {ENAMETOOLONG, 64}, {ENOMEM, 7},   {EIO, 71},     {ENXIO, 71},
  };
  for (const auto& [error, number] : cases) {
    EXPECT_EQ(console::errorNumberFor(host::diskErrorFor(error)), number) << std::strerror(error);
  }
}

constexpr uid_t kNobody = 65534;

// A folder that may be entered but not listed (mode 311), as a user who may not read it
// finds it: exact names open, other spellings cannot be found. Root may list every folder,
// so as root the names are looked up as nobody, in a child; an ordinary user owns the
// folder and may not list it itself.
TEST(HostDisk, FindsExactNamesInAFolderThatCannotBeListed) {
  const bool root = ::geteuid() == 0;
  testing_support::TempDir dir;
  writeFile(dir.path("K7.ASC"), "text");
  std::filesystem::create_directory(dir.path("SUB"));
  writeFile(dir.path("SUB/MAIN.GLX"), "program");
  const std::vector<std::string> folders{dir.dir(), dir.path("SUB")};
  for (const std::string& folder : folders) ::chmod(folder.c_str(), 0311);
  // Readable again at the end, so that the folders can be removed.
  struct Relist {
    const std::vector<std::string>& folders;
    ~Relist() {
      for (const std::string& folder : folders) ::chmod(folder.c_str(), 0755);
    }
  } relist{folders};
  ::chmod(dir.path("K7.ASC").c_str(), 0644);
  ::chmod(dir.path("SUB/MAIN.GLX").c_str(), 0644);
  const pid_t child = ::fork();
  if (child == 0) {
    if (root &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(2);
    }
    host::HostDisk disk(dir.dir());
    expectLookups(disk, {
                            {"K7.ASC", "text", DiskError::None},
                            {"SUB\\MAIN.GLX", "program", DiskError::None},
                            {"k7.asc", "", DiskError::FileNotFound},
                            {"sub\\MAIN.GLX", "", DiskError::PathNotFound},
                            {"NOTHING", "", DiskError::FileNotFound},
                        });
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the lookups as nobody failed (see above)";
}

}  // namespace

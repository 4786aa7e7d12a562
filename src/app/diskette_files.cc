#include "app/diskette_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>

#include "host/host_disk.h"
#include "host/posix_io.h"
#include "pc/dos_name.h"

namespace app {

namespace {

struct DisketteFile {
  const char* name;  // as the intro asks for it
  const char* what;
};

constexpr std::array<DisketteFile, 2> kDisketteFiles{{
    {"K7.ASC", "the intro text"},
    {"MAIN.GLX", "the next program"},
}};

std::optional<host::FileIdentity> identityAt(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, 0) != 0) return std::nullopt;
  return host::FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

std::optional<std::string> disketteFileRefusal(const host::OutputFile& file) {
  const auto target = file.existingFile();
  if (target && target == identityAt(AT_FDCWD, "/proc/self/exe")) {
    return file.name() + ": is this program itself";
  }
  const host::UniqueFd here(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!here.valid()) return std::nullopt;
  const bool inThisFolder = file.folder() && file.folder() == identityAt(here.get(), ".");
  for (const auto& diskette : kDisketteFiles) {
    const auto found = host::lookUpEntry(here.get(), diskette.name);
    const std::string said = std::string(diskette.what) + " " + diskette.name;
    if (target && found && target == identityAt(here.get(), *found)) {
      return file.name() + ": is " + said + ", which the intro reads";
    }
    if (inThisFolder && pc::sameDosName(file.fileName(), diskette.name)) {
      return file.name() + ": the intro would take it for " + said;
    }
  }
  return std::nullopt;
}

}  // namespace app

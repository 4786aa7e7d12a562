/*
 * Compares an output with the intro's two diskette files in the current folder, first by file
 * identity, so that another path or a link to one is caught, then by name, which also covers a
 * file not there yet. The first refusal found is returned.
 */
#include "app/diskette_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <vector>

#include "app/output_refusal.h"
#include "console/shown_text.h"
#include "host/posix/host_disk.h"
#include "host/posix/posix_io.h"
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

// The zero flags make fstatat follow symbolic links, so a link gives its target's device and
// inode.
std::optional<host::FileIdentity> identityAt(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, 0) != 0) return std::nullopt;
  return host::FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

std::optional<std::string> disketteFileRefusal(const host::OutputFile& file) {
  // O_PATH needs no read permission on the folder itself.
  const host::UniqueFd here(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::vector<ReadFile> read;
  for (const auto& diskette : kDisketteFiles) {
    const auto found = here.valid() ? host::lookUpEntry(here.get(), diskette.name) : std::nullopt;
    const auto identity = found ? identityAt(here.get(), *found) : std::nullopt;
    if (identity) read.push_back({*identity, std::string(diskette.what) + " " + diskette.name});
  }
  if (auto refusal = readFileRefusal(file, read, "the intro")) return refusal;
  if (!here.valid()) return std::nullopt;
  // A name the intro's lookup would take for one of its files once it is there.
  const bool inThisFolder = file.folder() && file.folder() == identityAt(here.get(), ".");
  // `inThisFolder` tests folder() first because two empty optionals compare equal: an unknown
  // folder could otherwise pass for this one.
  for (const auto& diskette : kDisketteFiles) {
    if (inThisFolder && pc::sameDosName(file.fileName(), diskette.name)) {
      return console::shownText(file.name()) + ": the intro would take it for " + diskette.what +
             " " + diskette.name;
    }
  }
  return std::nullopt;
}

}  // namespace app

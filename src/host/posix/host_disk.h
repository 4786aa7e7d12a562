#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/disk.h"

namespace host {

// The stand-in's diskette: a folder of this machine. Names are looked up as DOS would,
// an exact match first, otherwise one that differs only in letter case; a backslash
// separates folders. A folder that may be entered but not listed (mode 711) finds exact
// names only. Only regular files open; host errors become DOS's.
class HostDisk : public pc::Disk {
 public:
  // The folder the names start from ("." for the current directory).
  explicit HostDisk(std::string folder = ".");
  std::unique_ptr<pc::DiskFile> open(std::string_view name, pc::DiskError& error) override;

 private:
  std::string folder_;
};

// Opens a file of this machine by its own path, for reading in the disk's terms; only a
// regular file opens.
std::unique_ptr<pc::DiskFile> openHostFile(const std::string& path, pc::DiskError& error);

// The entry of the open folder `dir` that the lookup above takes for `name` (one part, no
// backslash): the exact name if it is there, otherwise one that differs only in letter
// case; nothing if neither is there.
std::optional<std::string> lookUpEntry(int dir, const std::string& name);

// The DOS error for an errno value of opening or reading a file.
pc::DiskError diskErrorFor(int errnoValue);

}  // namespace host

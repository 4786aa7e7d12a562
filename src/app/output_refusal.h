#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/output/output_file.h"

namespace app {

// A file that a program reads, so that none of its outputs may be that file.
struct ReadFile {
  host::FileIdentity identity;
  std::string what;  // in words, with its name: "the intro text K7.ASC"
};

// The regular file open on `fd`, which an output would write over; nothing for a pipe, a
// terminal or a device, which reading and writing share without harm.
std::optional<host::FileIdentity> regularFileOn(int fd);

// Why `out` may not be written, or nothing: it is one of `inputs` or this program itself,
// whatever name, symbolic link, hard link or ".." led to it (the same device and inode):
// "NAME: is WHAT, which READER reads", "NAME: is this program itself".
std::optional<std::string> readFileRefusal(const host::OutputFile& out,
                                           const std::vector<ReadFile>& inputs,
                                           std::string_view reader);

}  // namespace app

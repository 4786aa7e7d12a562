#pragma once

#include <sys/stat.h>

#include <string>

#include "host/posix/posix_io.h"

namespace host {

// Where an output name leads once its symbolic links are followed: an open folder and a
// name in it, so that everything done to the file afterwards is done relative to that
// folder and a link swapped meanwhile cannot send the bytes elsewhere.
struct OutputPlace {
  UniqueFd folder;          // opened as a path (it need not be readable)
  std::string folderShown;  // the folder as the links led to it, for messages
  std::string base;         // the file's name in the folder
  bool exists = false;      // the name is there (`status` is then what it names)
  struct stat status {};
  int descriptor = -1;  // >= 0: the name is this process's descriptor (/dev/stdout, /dev/fd/N)
};

// Follows `name` one component at a time from the current folder (or the root), as the
// kernel would, with the kernel's protected-links rule applied whatever the system's
// setting: a link in a sticky, world-writable folder is followed only when it belongs to
// this user or to the folder's owner. False and `err` ("NAME: why") when the name cannot
// lead to a file: a missing folder, a loop, a refused link, a folder at the end.
bool resolveOutputPlace(const std::string& name, OutputPlace* place, std::string* err);

}  // namespace host

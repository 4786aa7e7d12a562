#pragma once

#include <memory>

#include "host/posix_io.h"
#include "pc/disk.h"

namespace host {

// Standard input, which may be a pipe, as a file the run-time reads.

// Copies what `fd` holds, to its end, into an unnamed temporary file, so that it can be
// read more than once and its size is known; an invalid descriptor and `error` when the
// copy fails. Memory holds only a piece at a time.
UniqueFd copyToTemporaryFile(int fd, pc::DiskError& error);

// The file `fd` is open on, read from its start with a position of its own; the
// descriptor stays the caller's.
std::unique_ptr<pc::DiskFile> readFromStart(int fd);

}  // namespace host

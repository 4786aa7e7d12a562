#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// Why a program this process starts cannot be handed the system's device names (/dev/null,
// /dev/stdout, /dev/tty ...) safely: root with no /dev of its own to be had (no right to
// mount, as in a container, or a /dev that is no mount point), where a program that wrongly
// replaced one would replace the system's. Empty when it can: an ordinary user may replace nothing
// in /dev, and root's runs get a /dev of their own (withOwnDevices). Tests that need the
// system's names skip with this reason; the others use ownDevice().
std::string noOwnDevices();

// `argv` run where the system's device names (/dev/null, /dev/zero, /dev/full, /dev/tty,
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd) lead to devices made for this run alone: in
// a mount namespace of its own, whose /dev is a fresh tmpfs. A program that replaced one of
// them replaces only the run's, and the run's standard error then ends with a line that
// says so. For an ordinary user `argv` is returned as it is. Throws where noOwnDevices()
// gives a reason.
std::vector<std::string> withOwnDevices(const std::vector<std::string>& argv);

// As withOwnDevices where the run can have devices of its own, otherwise `argv` as it is:
// for runs that name no device to write, and are kept apart from the system's only in case.
std::vector<std::string> withOwnDevicesIfAny(const std::vector<std::string>& argv);

// A character device like the system's `name` ("null", "zero" or "full") that a test may
// hand a program or the code in this process: made in `dir` when this process may make
// devices (root), otherwise the system's, which an ordinary user cannot replace.
std::string ownDevice(const TempDir& dir, const std::string& name);

// The start of a command that runs a shell script (the words that follow, as `sh -c` takes
// them) in a mount namespace of its own: as root, or through a user namespace of its own
// as an ordinary user. Mounts there start as the system's peers: the script makes private
// what it mounts over first (`mount --make-rprivate /proc`), so that nothing it mounts
// reaches the system's namespace. Empty when no such namespace can be had here.
std::vector<std::string> privateMountCommand();

}  // namespace testing_support

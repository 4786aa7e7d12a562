#include "support/own_devices.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <stdexcept>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace testing_support {

namespace {

struct Device {
  const char* name;
  unsigned major;
  unsigned minor;
};
constexpr Device kDevices[] = {{"null", 1, 3}, {"zero", 1, 5}, {"full", 1, 7}, {"tty", 5, 0}};

// Makes the run's /dev, runs the program, then reports any device it no longer finds. A
// /dev that cannot be made stops the run with status 125: never the system's /dev instead.
std::string deviceScript() {
  std::string script =
      "mount --make-rprivate /dev || exit 125\n"
      "mount -t tmpfs -o mode=0755,size=64k intro-test-dev /dev || exit 125\n";
  for (const Device& d : kDevices) {
    script += "mknod -m 0666 /dev/" + std::string(d.name) + " c " + std::to_string(d.major) + " " +
              std::to_string(d.minor) + " || exit 125\n";
  }
  script +=
      "ln -s /proc/self/fd /dev/fd && ln -s fd/0 /dev/stdin && ln -s fd/1 /dev/stdout &&\n"
      "  ln -s fd/2 /dev/stderr || exit 125\n"
      "\"$@\"\n"
      "status=$?\n"
      "for device in";
  for (const Device& d : kDevices) script += std::string(" ") + d.name;
  script +=
      "; do\n"
      "  test -c /dev/$device || echo \"/dev/$device is no longer a character device\" >&2\n"
      "done\n"
      "exit $status\n";
  return script;
}

std::vector<std::string> ownDevicesCommand() {
  return {"/usr/bin/unshare", "--mount", "--propagation", "unchanged",  "--",
          "/bin/sh",          "-c",      deviceScript(),  "own-devices"};
}

// Whether root's runs can have a /dev of their own here: asked once, by making one.
bool ownDevicesWork() {
  static const bool work = [] {
    std::vector<std::string> probe = ownDevicesCommand();
    probe.push_back("/bin/true");
    const TempDir dir;
    return runProcess(probe, dir.dir()).exitStatus == 0;
  }();
  return work;
}

}  // namespace

std::string noOwnDevices() {
  if (::geteuid() != 0 || ownDevicesWork()) return "";
  return "root can have no /dev of its own here (no right to mount, as in a container, or a "
         "/dev that is no mount point): the system's device names are not handed to a program";
}

std::vector<std::string> withOwnDevices(const std::vector<std::string>& argv) {
  if (::geteuid() != 0) return argv;
  if (const std::string why = noOwnDevices(); !why.empty()) throw std::runtime_error(why);
  std::vector<std::string> wrapped = ownDevicesCommand();
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

std::vector<std::string> withOwnDevicesIfAny(const std::vector<std::string>& argv) {
  return noOwnDevices().empty() ? withOwnDevices(argv) : argv;
}

std::string ownDevice(const TempDir& dir, const std::string& name) {
  if (::geteuid() != 0) return "/dev/" + name;
  for (const Device& d : kDevices) {
    if (name != d.name) continue;
    const std::string path = dir.path(name);
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(d.major, d.minor)) != 0) {
      throw std::runtime_error("mknod " + path + " failed");
    }
    return path;
  }
  throw std::runtime_error("no device " + name + " to make");
}

std::vector<std::string> privateMountCommand() {
  // An ordinary user's namespace is owned by a user namespace of its own, where the
  // system's mounts arrive as slaves: nothing mounted there can reach them.
  std::vector<std::string> command{"/usr/bin/unshare"};
  if (::geteuid() != 0) command.insert(command.end(), {"--user", "--map-root-user"});
  command.insert(command.end(), {"--mount", "--propagation", "unchanged", "--", "/bin/sh", "-c"});
  std::vector<std::string> probe = command;
  probe.push_back("exit 0");
  const TempDir dir;
  if (runProcess(probe, dir.dir()).exitStatus != 0) return {};
  return command;
}

}  // namespace testing_support

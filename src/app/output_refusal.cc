/*
 * Tells whether writing an output would destroy a file the program still needs. Files are compared
 * by device and inode numbers, so the names only serve the message.
 */
#include "app/output_refusal.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>

#include "console/shown_text.h"

namespace app {

namespace {

// The program file this process runs; without /proc, the name it was started by (this
// program never changes its folder).
std::optional<host::FileIdentity> runningProgram() {
  struct stat st {};
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  // The name is tried only when /proc fails, and tested for null first, because getauxval gives 0
  // when the entry is absent.
  if (::stat("/proc/self/exe", &st) != 0 && (started == nullptr || ::stat(started, &st) != 0)) {
    return std::nullopt;
  }
  return host::FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

std::optional<host::FileIdentity> regularFileOn(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return host::FileIdentity{st.st_dev, st.st_ino};
}

std::optional<std::string> readFileRefusal(const host::OutputFile& out,
                                           const std::vector<ReadFile>& inputs,
                                           std::string_view reader) {
  const auto target = out.existingFile();
  // An output with no existing file has nothing to compare, and stopping here also keeps the next
  // comparison right: an unknown running program is an empty optional, which would equal an empty
  // target.
  if (!target) return std::nullopt;
  const std::string name = console::shownText(out.name());
  if (target == runningProgram()) return name + ": is this program itself";
  for (const auto& input : inputs) {
    if (input.identity == *target) {
      return name + ": is " + input.what + ", which " + std::string(reader) + " reads";
    }
  }
  return std::nullopt;
}

}  // namespace app

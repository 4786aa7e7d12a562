#include "host/posix/memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host {

namespace {

struct Usage {
  std::size_t size = 0;  // the whole address space
  std::size_t data = 0;  // data and stacks, what RLIMIT_DATA counts
};

// The kernel's own count, in pages; nothing when it cannot be read, which counts as all
// the room taken.
bool readUsage(Usage* usage) {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return false;
  unsigned long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  const int read =
      std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &size, &resident, &shared, &text, &lib, &data);
  std::fclose(statm);
  if (read != 6) return false;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  *usage = {size * page, data * page};
  return true;
}

std::size_t roomUnder(int resource, std::size_t used) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const auto bound = static_cast<std::size_t>(limit.rlim_cur);
  return bound > used ? bound - used : 0;
}

}  // namespace

std::size_t memoryRoom() {
  const std::size_t addressRoom = roomUnder(RLIMIT_AS, 0);
  const std::size_t dataRoom = roomUnder(RLIMIT_DATA, 0);
  if (addressRoom == SIZE_MAX && dataRoom == SIZE_MAX) return SIZE_MAX;
  Usage usage;
  if (!readUsage(&usage)) return 0;
  return std::min(roomUnder(RLIMIT_AS, usage.size), roomUnder(RLIMIT_DATA, usage.data));
}

}  // namespace host

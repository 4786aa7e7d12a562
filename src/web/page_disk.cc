/*
 * A name in unheld_ fails even if files_ holds it; others go to files_.
 */
#include "web/page_disk.h"

namespace web {

std::unique_ptr<pc::DiskFile> PageDisk::open(std::string_view name, pc::DiskError& error) {
  if (unheld_.count(name)) {
    error = pc::DiskError::OutOfMemory;
    return nullptr;
  }
  return files_.open(name, error);
}

}  // namespace web

#include "host/posix/fd_sink.h"

#include "host/posix/posix_io.h"

namespace host {

void FdSink::write(std::string_view bytes) {
  // Any failure that waiting does not clear (EIO, EPIPE, ENXIO, ...) means the output is gone.
  if (!gone_ && !writeAll(fd_, bytes, nullptr)) gone_ = true;
}

}  // namespace host

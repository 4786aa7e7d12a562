#include "host/fd_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

void FdSink::write(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A descriptor left non-blocking by someone else: wait until it takes more.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    // Any other failure (EIO, EPIPE, ENXIO, ...) means the output is gone for good.
    if (n <= 0) {
      broken_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace host

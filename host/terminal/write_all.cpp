/*
 * Pushes a byte string through write, dropping from the view what each call took until nothing is
 * left.
 */
#include "host/terminal/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kesimo {

bool writeAll(int fd, std::string_view bytes) {
  int stalls = 0;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      // Progress resets the count, so the limit applies to consecutive waits, not the whole
      // output.
      stalls = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stalls < 50) {
      ++stalls;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace kesimo

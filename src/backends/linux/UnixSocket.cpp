/*
 * Opens a local stream socket to a path and moves bytes over it against a deadline on the steady
 * clock. Every send and receive call is non-blocking on its own. When there is no room or no data,
 * waitFor polls for the time left, so a blocking socket never waits past the deadline.
 */
#include "backends/linux/UnixSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nimbra::linux_backend {
namespace {

// Milliseconds left until the deadline; 0 or less when it has passed.
long long leftUntil(SocketClock::time_point deadline) {
  // Truncated to whole milliseconds, so less than one millisecond left counts as already passed.
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SocketClock::now())
      .count();
}

bool waitFor(int fd, short events, SocketClock::time_point deadline) {
  const auto left = leftUntil(deadline);
  if (left <= 0) return false;
  pollfd p{fd, events, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(left));
  // EINTR counts as ready so the caller retries and waits again with the time left; an error or
  // hang-up also returns true, and the next send or recv reports it.
  return ready > 0 || (ready < 0 && errno == EINTR);
}

}  // namespace

std::expected<int, std::string> connectUnixSocket(const std::string& path, std::string_view what) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zero-filled, so a path one byte shorter than sun_path still ends with a
  // terminating zero.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return std::unexpected("the socket path '" + path + "' is not usable");
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected("cannot connect to " + std::string(what) + "'s socket " + path + ": " +
                           std::strerror(error));
  }
  return fd;
}

bool sendAll(int fd, std::string_view bytes, SocketClock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // An interrupted call is retried at once without consulting the deadline.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(fd, POLLOUT, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

std::expected<std::string, std::string> receiveUntilClosed(int fd, SocketClock::time_point deadline,
                                                           std::size_t limit) {
  std::string answer;
  char chunk[65536];
  while (true) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    // Reaching the peer's close returns whatever has arrived, which may be empty.
    if (n == 0) return answer;
    if (n > 0) {
      answer.append(chunk, static_cast<std::size_t>(n));
      // The size is checked after appending, so a refused answer may run up to one chunk past the
      // limit.
      if (answer.size() > limit) return std::unexpected("an answer larger than expected");
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return std::unexpected(std::string("the answer broke off: ") + std::strerror(errno));
    }
    if (!waitFor(fd, POLLIN, deadline)) return std::unexpected("no answer in time");
  }
}

}  // namespace nimbra::linux_backend

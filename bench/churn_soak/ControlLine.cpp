/*
 * Sends one newline-terminated request over a fresh Unix stream connection and reads until the
 * first newline. It returns that line, without the newline, and the time taken since the call
 * began. Any failure comes back as none: a path too long, no socket, a refused connect, a short
 * send, or a timeout or close before a newline. The timeout bounds each send and each receive
 * separately, not the call as a whole.
 */
#include "ControlLine.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace nimbra::soak {

std::optional<ControlReply> askProgram(const std::filesystem::path& socket,
                                       const std::string& request,
                                       std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The check leaves room for the terminating NUL that the next line copies.
  if (socket.native().size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  // For example, 1500 ms becomes 1 s and 500000 µs.
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  std::string reply;
  const std::string line = request + "\n";
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
    char buffer[256];
    ssize_t got;
    while (reply.find('\n') == std::string::npos &&
           (got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
      reply.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  const auto newline = reply.find('\n');
  if (newline == std::string::npos) return std::nullopt;
  // Anything after the first newline is dropped.
  reply.resize(newline);
  return ControlReply{reply, std::chrono::steady_clock::now() - start};
}

}  // namespace nimbra::soak

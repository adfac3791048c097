#pragma once

// Client ends of local stream sockets, for the compositors' IPC sockets.
//
// Implements:
// - connectUnixSocket(): a blocking, close-on-exec connection to `path`;
//   the error names `what` (the peer) and the reason.
// - sendAll(): writes everything, waiting for room until the deadline,
//   without SIGPIPE.
// - receiveUntilClosed(): reads until the peer closes, waiting for data
//   until the deadline; at most `limit` bytes.

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace nimbra::linux_backend {

using SocketClock = std::chrono::steady_clock;

std::expected<int, std::string> connectUnixSocket(const std::string& path, std::string_view what);
bool sendAll(int fd, std::string_view bytes, SocketClock::time_point deadline);
std::expected<std::string, std::string> receiveUntilClosed(int fd, SocketClock::time_point deadline,
                                                           std::size_t limit);

}  // namespace nimbra::linux_backend

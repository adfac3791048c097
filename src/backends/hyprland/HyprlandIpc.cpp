/*
 * Finds a Hyprland instance's socket folder and talks to its two sockets. HyprlandIpc makes one
 * short connection per request under an absolute deadline and counts requests per command word
 * under a mutex. HyprlandEvents drains the non-blocking event socket on the main loop, feeds the
 * bytes to an EventDecoder and hands each complete line on as an Event before reporting a closed
 * or broken stream once.
 */
#include "backends/hyprland/HyprlandIpc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "backends/linux/Descriptor.h"
#include "backends/linux/UnixSocket.h"

namespace nimbra::hyprland {
namespace {

// A client list of thousands of windows is a few megabytes.
constexpr std::size_t kMaxAnswer = 64u << 20;

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string_view(value);
}

// The word counted for requestsSent: "j/clients" gives "clients", "keyword bind CTRL,F,exec,x"
// gives "keyword", and a command without a space is its own word.
std::string commandWord(std::string_view command) {
  if (command.starts_with("j/")) command.remove_prefix(2);
  return std::string(command.substr(0, command.find(' ')));
}

}  // namespace

std::optional<std::filesystem::path> socketFolder(std::optional<std::string_view> signature,
                                                  std::optional<std::string_view> runtimeDir) {
  if (!signature || signature->empty()) return std::nullopt;
  // The signature names a folder below hypr/; anything that walks
  // elsewhere is not an instance's.
  if (signature->find('/') != std::string_view::npos || *signature == "." || *signature == "..") {
    return std::nullopt;
  }
  std::error_code error;
  // The runtime-dir folder wins when its socket exists, then /tmp/hypr. When neither has a socket,
  // the runtime-dir path (or /tmp/hypr without one) is still returned, so the caller's connection
  // attempt reports the failure.
  if (runtimeDir && !runtimeDir->empty()) {
    auto folder = std::filesystem::path(*runtimeDir) / "hypr" / *signature;
    if (std::filesystem::exists(folder / ".socket.sock", error)) return folder;
  }
  auto older = std::filesystem::path("/tmp/hypr") / *signature;
  if (std::filesystem::exists(older / ".socket.sock", error)) return older;
  if (runtimeDir && !runtimeDir->empty()) return std::filesystem::path(*runtimeDir) / "hypr" / *signature;
  return older;
}

std::optional<std::filesystem::path> socketFolderFromEnvironment() {
  return socketFolder(environment("HYPRLAND_INSTANCE_SIGNATURE"), environment("XDG_RUNTIME_DIR"));
}

// --- HyprlandIpc ---

std::expected<std::unique_ptr<HyprlandIpc>, std::string> HyprlandIpc::open(
    std::filesystem::path folder) {
  auto fd = linux_backend::connectUnixSocket(folder / ".socket.sock", "Hyprland");
  if (!fd) return std::unexpected(fd.error());
  ::close(*fd);
  return std::make_unique<HyprlandIpc>(std::move(folder));
}

std::expected<std::string, std::string> HyprlandIpc::request(std::string_view command,
                                                             Duration deadline) {
  {
    std::lock_guard lock(countMutex_);
    ++sent_[commandWord(command)];
  }
  // One absolute deadline covers both sending and receiving, so a slow send leaves less time for
  // the answer.
  const auto until = linux_backend::SocketClock::now() +
                     std::chrono::duration_cast<linux_backend::SocketClock::duration>(deadline);
  auto fd = linux_backend::connectUnixSocket(folder_ / ".socket.sock", "Hyprland");
  if (!fd) return std::unexpected(fd.error());
  linux_backend::Descriptor connection(*fd);
  if (!linux_backend::sendAll(connection.get(), command, until)) {
    return std::unexpected("Hyprland did not take the request");
  }
  // The answer ends when Hyprland closes the connection and is capped at kMaxAnswer (64 MiB).
  auto answer = linux_backend::receiveUntilClosed(connection.get(), until, kMaxAnswer);
  if (!answer) return std::unexpected("Hyprland: " + answer.error());
  return answer;
}

int HyprlandIpc::requestsSent(std::string_view word) const {
  std::lock_guard lock(countMutex_);
  const auto it = sent_.find(word);
  return it == sent_.end() ? 0 : it->second;
}

// --- EventDecoder ---

std::expected<std::optional<Event>, std::string> EventDecoder::next() {
  if (broken_) return std::unexpected("the event stream broke");
  const auto end = buffer_.find('\n');
  // Without a newline the line is incomplete. Only once the buffered part passes kMaxEventLine
  // does the decoder stop for good, and every later call returns the error.
  if (end == std::string::npos) {
    if (buffer_.size() > kMaxEventLine) {
      broken_ = true;
      return std::unexpected("an event line of over " + std::to_string(kMaxEventLine) + " bytes");
    }
    return std::optional<Event>{};
  }
  const std::string_view line(buffer_.data(), end);
  Event e;
  // Split at the first ">>": "workspacev2>>3,dev" gives name "workspacev2" and data "3,dev"; a
  // line without ">>" is all name with empty data.
  if (const auto split = line.find(">>"); split != std::string_view::npos) {
    e.name = std::string(line.substr(0, split));
    e.data = std::string(line.substr(split + 2));
  } else {
    e.name = std::string(line);
  }
  buffer_.erase(0, end + 1);
  return std::optional<Event>(std::move(e));
}

// --- HyprlandEvents ---

std::expected<std::unique_ptr<HyprlandEvents>, std::string> HyprlandEvents::open(
    const std::filesystem::path& folder, MainLoop& loop, OnEvent onEvent,
    std::function<void()> onLost) {
  auto fd = linux_backend::connectUnixSocket(folder / ".socket2.sock", "Hyprland");
  if (!fd) return std::unexpected(fd.error());
  auto self = std::unique_ptr<HyprlandEvents>(new HyprlandEvents());
  self->fd_ = *fd;
  self->onEvent_ = std::move(onEvent);
  self->onLost_ = std::move(onLost);
  ::fcntl(self->fd_, F_SETFL, ::fcntl(self->fd_, F_GETFL) | O_NONBLOCK);
  // The raw pointer stays usable because the destructor and lose() cancel the watch.
  self->watch_ = loop.watchReadable(self->fd_, [raw = self.get()] { raw->readable(); });
  return self;
}

HyprlandEvents::~HyprlandEvents() {
  watch_.cancel();
  if (fd_ >= 0) ::close(fd_);
}

void HyprlandEvents::lose() {
  if (fd_ < 0) return;
  watch_.cancel();
  ::close(fd_);
  fd_ = -1;
  if (onLost_) onLost_();
}

void HyprlandEvents::readable() {
  if (fd_ < 0) return;
  char chunk[65536];
  bool closed = false;
  while (true) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      decoder_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the peer closed; any error other than EAGAIN or EWOULDBLOCK counts as a
    // close too.
    closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  // Events already buffered are handed on before a close is reported, and a decoder error also
  // ends the stream.
  while (true) {
    auto e = decoder_.next();
    if (!e) {
      closed = true;
      break;
    }
    if (!*e) break;
    if (onEvent_) onEvent_(**e);
  }
  if (closed) lose();
}

}  // namespace nimbra::hyprland

/*
 * Speaks sway's IPC framing over Unix sockets: encodeMessage builds frames, MessageDecoder splits
 * a byte stream back into messages, and SwayIpc sends one request at a time, reading until the
 * decoder yields the reply. SwayEvents::open subscribes through an ordinary SwayIpc, then takes
 * over its descriptor and decoder, so bytes read past the answer are kept, and drains the socket
 * from the main loop. A framing error, wrong reply type, timeout or closed socket ends the
 * connection for good, because the stream cannot be realigned afterwards.
 */
#include "backends/sway/SwayIpc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "backends/linux/UnixSocket.h"

namespace nimbra::sway {
namespace {

using Clock = std::chrono::steady_clock;

// memcpy rather than a cast: the header fields sit at offsets 6 and 10 of the buffer, which need
// not be aligned for a uint32_t.
std::uint32_t readU32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// The integers are appended as their raw bytes, so in host byte order; an empty payload gives a
// 14-byte frame, the payload "[]" a 16-byte one.
std::string encodeMessage(std::uint32_t type, std::string_view payload) {
  std::string out(kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  out.append(reinterpret_cast<const char*>(&length), sizeof length);
  out.append(reinterpret_cast<const char*>(&type), sizeof type);
  out.append(payload);
  return out;
}

std::optional<std::expected<Message, std::string>> MessageDecoder::next() {
  // Once broken, the decoder answers every later call with the same error, even if more bytes are
  // fed.
  if (broken_) return std::unexpected(*broken_);
  if (buffered() < kHeaderSize) return std::nullopt;
  const char* head = buffer_.data() + start_;
  if (std::string_view(head, kMagic.size()) != kMagic) {
    broken_ = "a message without the i3-ipc magic";
    return std::unexpected(*broken_);
  }
  const std::uint32_t length = readU32(head + kMagic.size());
  const std::uint32_t type = readU32(head + kMagic.size() + 4);
  if (length > kMaxPayload) {
    broken_ = "a message of " + std::to_string(length) + " bytes";
    return std::unexpected(*broken_);
  }
  // A header whose payload has not fully arrived waits; nothing is consumed, so the next call
  // rereads the same header.
  if (buffered() < kHeaderSize + length) return std::nullopt;
  Message m{type, std::string(head + kHeaderSize, length)};
  start_ += kHeaderSize + length;
  // Drop what was consumed once it is most of the buffer.
  if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    // For example, 5000 consumed bytes in an 8000-byte buffer are erased; with start_ at 3000
    // nothing moves, so small buffers are never shifted.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return m;
}

std::optional<std::string> socketPathFromEnvironment() {
  const char* path = std::getenv("SWAYSOCK");
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}

// --- SwayIpc ---

std::expected<std::unique_ptr<SwayIpc>, std::string> SwayIpc::open(const std::string& path) {
  auto fd = linux_backend::connectUnixSocket(path, "sway");
  if (!fd) return std::unexpected(fd.error());
  return std::unique_ptr<SwayIpc>(new SwayIpc(*fd));
}

SwayIpc::~SwayIpc() { lose(); }

void SwayIpc::lose() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SwayIpc::isLost() const {
  std::lock_guard lock(mutex_);
  return fd_ < 0;
}

std::size_t SwayIpc::requestsSent(std::uint32_t type) const {
  std::lock_guard lock(mutex_);
  const auto it = sent_.find(type);
  return it == sent_.end() ? 0 : it->second;
}

std::expected<std::string, std::string> SwayIpc::request(std::uint32_t type, std::string_view payload,
                                                         Duration timeout) {
  // The lock is held across send and reply, so a second thread's request cannot interleave and
  // take this one's answer.
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return std::unexpected("the connection to sway is lost");
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  // Counted before sending, so a request that fails to send is still counted.
  ++sent_[type];
  if (!linux_backend::sendAll(fd_, encodeMessage(type, payload), deadline)) {
    lose();
    return std::unexpected("sway's socket refused the request");
  }
  char chunk[65536];
  while (true) {
    if (auto m = decoder_.next()) {
      if (!*m) {
        lose();
        return std::unexpected(m->error());
      }
      if ((*m)->type != type) {
        lose();
        return std::unexpected("sway answered with a message of type " + std::to_string((*m)->type));
      }
      return std::move((*m)->payload);
    }
    // One deadline covers the send and every wait; a remainder under one millisecond truncates to
    // zero and ends the connection as a timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      lose();
      return std::unexpected("sway did not answer in time");
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      lose();
      return std::unexpected(std::string("poll: ") + std::strerror(errno));
    }
    // A poll timeout or EINTR goes back to the decoder check and the deadline test.
    if (ready <= 0) continue;
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      decoder_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      lose();
      return std::unexpected("sway closed the connection");
    }
  }
}

// --- SwayEvents ---

std::expected<std::unique_ptr<SwayEvents>, std::string> SwayEvents::open(
    const std::string& path, const std::vector<std::string>& events, MainLoop& loop,
    EventHandler onEvent, std::function<void()> onLost) {
  // The subscription is a request like any other; its socket then carries
  // only events.
  auto ipc = SwayIpc::open(path);
  if (!ipc) return std::unexpected(ipc.error());
  auto answer = (*ipc)->request(message::subscribe, nlohmann::json(events).dump());
  if (!answer) return std::unexpected(answer.error());
  const auto parsed = nlohmann::json::parse(*answer, nullptr, false);
  if (!parsed.is_object() || parsed.value("success", false) != true) {
    return std::unexpected("sway refused the subscription: " + *answer);
  }
  // Take the descriptor over from the request connection, with what it may
  // already have read beyond the answer.
  const int fd = (*ipc)->fd_;
  (*ipc)->fd_ = -1;
  // The SwayIpc's fd_ was set to -1 just before, so its destructor at the end of this function
  // leaves the descriptor open for the new object.
  auto self = std::unique_ptr<SwayEvents>(new SwayEvents(fd, std::move(onEvent), std::move(onLost)));
  self->decoder_ = std::move((*ipc)->decoder_);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The raw pointer stays valid because both the destructor and lose() cancel this watch.
  self->watch_ = loop.watchReadable(fd, [raw = self.get()] { raw->readAvailable(); });
  // Events read together with the answer wait for the loop like the others.
  if (self->decoder_.buffered() > 0) {
    // The posted task may run after the object is gone; alive_ dies with it, so the weak pointer
    // then fails to lock and nothing is read.
    loop.post([raw = self.get(), alive = std::weak_ptr<bool>(self->alive_)] {
      if (alive.lock()) raw->readAvailable();
    });
  }
  return self;
}

SwayEvents::~SwayEvents() {
  watch_.cancel();
  if (fd_ >= 0) ::close(fd_);
}

void SwayEvents::lose() {
  // Repeated calls return here, so onLost_ runs at most once.
  if (fd_ < 0) return;
  watch_.cancel();
  ::close(fd_);
  fd_ = -1;
  if (onLost_) onLost_();
}

void SwayEvents::readAvailable() {
  if (fd_ < 0) return;
  std::weak_ptr<bool> alive = alive_;
  char chunk[65536];
  bool closed = false;
  while (true) {
    // Reads until the socket would block, so one readable notification drains everything sway has
    // sent so far.
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      decoder_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  while (auto m = decoder_.next()) {
    if (!*m) {
      // A broken frame is handled like a closed socket.
      closed = true;
      break;
    }
    // A handler may end this object.
    if (onEvent_) onEvent_(**m);
    if (!alive.lock()) return;
  }
  if (closed) lose();
}

}  // namespace nimbra::sway

#pragma once

// sway's IPC socket ($SWAYSOCK): framed messages ("i3-ipc", payload length,
// message type, both 32-bit in the host's byte order, then the JSON payload).
//
// Implements:
// - encodeMessage() and MessageDecoder: the framing as pure rules; a frame
//   with a wrong magic or a payload larger than kMaxPayload is an error
//   (the stream cannot be resynchronised after it).
// - SwayIpc: the request socket. One request at a time, answered before the
//   next is sent; the reply is awaited with a deadline (a compositor that
//   does not answer within it loses the connection: a late reply would be
//   taken for the next request's). Counts the requests of each type sent.
//   Thread-safe: requests from several threads take turns.
// - SwayEvents: a second socket subscribed to events, read on the main loop
//   whenever it is readable; each complete event is handed on at once,
//   partial frames wait for the rest. A closed or broken socket, or a
//   refused subscription, is reported once through onLost and the watch
//   ends.
//
// Not implemented:
// - Replies on the event socket other than the subscription's own answer
//   (nothing else is ever sent there).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/Time.h"

namespace nimbra::sway {

namespace message {
inline constexpr std::uint32_t runCommand = 0;
inline constexpr std::uint32_t getWorkspaces = 1;
inline constexpr std::uint32_t subscribe = 2;
inline constexpr std::uint32_t getOutputs = 3;
inline constexpr std::uint32_t getTree = 4;
inline constexpr std::uint32_t getVersion = 7;
inline constexpr std::uint32_t getBindingState = 12;
}  // namespace message

namespace event {
inline constexpr std::uint32_t bit = 0x80000000u;
inline constexpr std::uint32_t workspace = bit | 0;
inline constexpr std::uint32_t output = bit | 1;
inline constexpr std::uint32_t window = bit | 3;
inline constexpr std::uint32_t binding = bit | 5;
inline constexpr std::uint32_t shutdown = bit | 6;
}  // namespace event

inline constexpr std::string_view kMagic = "i3-ipc";
inline constexpr std::size_t kHeaderSize = 14;
// A tree with thousands of windows is a few megabytes; anything much larger
// is a broken stream.
inline constexpr std::uint32_t kMaxPayload = 64u << 20;

struct Message {
  std::uint32_t type = 0;
  std::string payload;
  friend bool operator==(const Message&, const Message&) = default;
};

std::string encodeMessage(std::uint32_t type, std::string_view payload);

class MessageDecoder {
 public:
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message; none while a frame is incomplete; an error
  // once the stream is broken (and from then on).
  std::optional<std::expected<Message, std::string>> next();
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  std::optional<std::string> broken_;
};

// The socket path: $SWAYSOCK, else none.
std::optional<std::string> socketPathFromEnvironment();

inline constexpr Duration kDefaultReplyTimeout = std::chrono::seconds(2);

class SwayIpc {
 public:
  static std::expected<std::unique_ptr<SwayIpc>, std::string> open(const std::string& path);
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  // Sends one request and waits for its reply's payload. An error when the
  // connection is (or becomes) lost or the reply is of another type.
  std::expected<std::string, std::string> request(std::uint32_t type, std::string_view payload = {},
                                                  Duration timeout = kDefaultReplyTimeout);
  bool isLost() const;
  // Requests of `type` sent on this connection so far.
  std::size_t requestsSent(std::uint32_t type) const;

 private:
  friend class SwayEvents;
  explicit SwayIpc(int fd) : fd_(fd) {}
  void lose();
  mutable std::mutex mutex_;
  int fd_;
  MessageDecoder decoder_;
  std::map<std::uint32_t, std::size_t> sent_;
};

class SwayEvents {
 public:
  using EventHandler = std::function<void(const Message&)>;
  // Connects, subscribes to `events` (sway's names: "window", "workspace",
  // "binding", "shutdown" ...) and waits for the subscription's answer;
  // then watches the socket on `loop`.
  static std::expected<std::unique_ptr<SwayEvents>, std::string> open(
      const std::string& path, const std::vector<std::string>& events, MainLoop& loop,
      EventHandler onEvent, std::function<void()> onLost);
  ~SwayEvents();
  SwayEvents(const SwayEvents&) = delete;
  SwayEvents& operator=(const SwayEvents&) = delete;

  bool isLost() const { return fd_ < 0; }

 private:
  SwayEvents(int fd, EventHandler onEvent, std::function<void()> onLost)
      : fd_(fd), onEvent_(std::move(onEvent)), onLost_(std::move(onLost)) {}
  void readAvailable();
  void lose();
  int fd_;
  MessageDecoder decoder_;
  EventHandler onEvent_;
  std::function<void()> onLost_;
  TaskHandle watch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::sway

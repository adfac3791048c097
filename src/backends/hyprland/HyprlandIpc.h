#pragma once

// Hyprland's two sockets in $XDG_RUNTIME_DIR/hypr/<instance signature>/
// (/tmp/hypr/<signature>/ before 0.40): .socket.sock takes one request per
// connection and answers it, .socket2.sock streams events as text lines
// "NAME>>DATA".
//
// Implements:
// - socketFolder(): the instance's folder from HYPRLAND_INSTANCE_SIGNATURE
//   and XDG_RUNTIME_DIR; none when the signature is unset or names a path
//   (a '/' or "..") rather than an instance.
// - HyprlandIpc::request(): connects, writes the request, reads the answer
//   until Hyprland closes the connection, and closes it. The connection is
//   never kept: Hyprland serves the request socket synchronously and an
//   open, idle client would stall the compositor. A deadline bounds the
//   wait. Thread-safe (each request has a connection of its own). Counts
//   the requests sent, by their command word.
// - EventDecoder: complete lines into events; a partial line waits for the
//   rest; a line longer than kMaxEventLine breaks the stream.
// - HyprlandEvents: the event socket read on the main loop whenever it is
//   readable; each complete event is handed on at once. A closed or broken
//   socket is reported once through onLost and the watch ends.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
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

namespace nimbra::hyprland {

inline constexpr std::size_t kMaxEventLine = 1u << 20;
inline constexpr auto kRequestDeadline = std::chrono::milliseconds(1500);

std::optional<std::filesystem::path> socketFolder(std::optional<std::string_view> signature,
                                                  std::optional<std::string_view> runtimeDir);
std::optional<std::filesystem::path> socketFolderFromEnvironment();

class HyprlandIpc {
 public:
  explicit HyprlandIpc(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Fails when the request socket does not answer a connection.
  static std::expected<std::unique_ptr<HyprlandIpc>, std::string> open(std::filesystem::path folder);

  std::expected<std::string, std::string> request(std::string_view command,
                                                  Duration deadline = kRequestDeadline);
  // Requests sent whose command word (after any "j/") is `word`.
  int requestsSent(std::string_view word) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  mutable std::mutex countMutex_;
  std::map<std::string, int, std::less<>> sent_;
};

struct Event {
  std::string name;
  std::string data;
  friend bool operator==(const Event&, const Event&) = default;
};

class EventDecoder {
 public:
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete event; none while a line is incomplete; an error once
  // the stream is broken.
  std::expected<std::optional<Event>, std::string> next();

 private:
  std::string buffer_;
  bool broken_ = false;
};

class HyprlandEvents {
 public:
  using OnEvent = std::function<void(const Event&)>;
  static std::expected<std::unique_ptr<HyprlandEvents>, std::string> open(
      const std::filesystem::path& folder, MainLoop& loop, OnEvent onEvent,
      std::function<void()> onLost);
  ~HyprlandEvents();

 private:
  HyprlandEvents() = default;
  void readable();
  void lose();
  int fd_ = -1;
  TaskHandle watch_;
  EventDecoder decoder_;
  OnEvent onEvent_;
  std::function<void()> onLost_;
};

}  // namespace nimbra::hyprland

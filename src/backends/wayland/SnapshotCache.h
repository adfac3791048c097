#pragma once

// One read of a compositor's windows serves every reader for a few
// milliseconds: a pass of the core asks for the front application, the
// window list and a window's position and size, each of which would
// otherwise be a read and a parse of its own.
//
// Implements:
// - readWindows(): the last snapshot while it is younger than `freshFor`,
//   else a new read (a failed read is not kept).
// - focusWindow() and invalidate() (for the compositor's events) drop the
//   snapshot, so that what follows a change is read anew.
// - ParsedAnswer: a compositor answers a still desktop with the same text
//   every time, and parsing it is the costliest part of a poll; the parse
//   is done once per different answer.
// Thread-safe.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "backends/wayland/CompositorWindows.h"
#include "platform/Time.h"

namespace nimbra::wayland {

// Well inside one frame and one tick of the compatibility clock.
inline constexpr Duration kSnapshotFreshFor = std::chrono::milliseconds(8);

class SnapshotCache final : public CompositorIpc {
 public:
  SnapshotCache(CompositorIpc& inner, std::function<TimePoint()> now, Duration freshFor)
      : inner_(inner), now_(std::move(now)), freshFor_(freshFor) {}

  std::optional<CompositorSnapshot> readWindows() override;
  bool focusWindow(std::int64_t id) override;
  void invalidate();

 private:
  CompositorIpc& inner_;
  std::function<TimePoint()> now_;
  Duration freshFor_;
  std::mutex mutex_;
  std::optional<CompositorSnapshot> last_;
  TimePoint readAt_{};
};

class ParsedAnswer {
 public:
  using Parse = std::function<std::optional<CompositorSnapshot>(const std::string&)>;
  // The snapshot `answer` gives: the last one when the answer is the same
  // text as last time, else `parse(answer)` (a failed parse is not kept).
  std::optional<CompositorSnapshot> snapshot(std::string answer, const Parse& parse);

 private:
  std::mutex mutex_;
  std::string answer_;
  std::optional<CompositorSnapshot> snapshot_;
};

}  // namespace nimbra::wayland

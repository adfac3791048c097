#pragma once

// The window list and the screens of a compositor desktop, read through its
// IPC (CompositorWindows.h).
//
// Implements:
// - onScreenWindows(): one read per call, the visible windows front to
//   back as raw records: number = the compositor's window id, owner = pid,
//   layer 0 (floating windows are simply in front), title, the frame with
//   its title bar in screen space, and whether the compositor made the
//   window full-screen (a lone tiled window covers its output without
//   being so). No alpha: the compositors' opacity is not in their replies.
//   With the positions the screen choices (focus window's screen only,
//   full-screen windows on other screens left clear) apply, and the
//   program's own windows keep holes in compatibility mode. The program's own layer-shell panels are no windows
//   of the compositor's list and so are not listed.
// - screens(): the outputs of the last read (read once if none was), the
//   primary first, in screen space (OutputLayout.h); the visible frame is
//   the whole output.
// - lastRead(): the last snapshot, for the other services; toScreen()
//   converts a window's frame to screen space.
//
// Not implemented:
// - Every call reads anew; no change counting (moves are not announced, so
//   a cache would go stale unannounced).
// - Bars' exclusive zones are not subtracted from the visible frame.
// - Records carry no role or transient-for: the focus window's own dialogs
//   and menus are not told apart (they stay clear only where the compositor
//   keeps them above the backdrop).

#include <optional>
#include <vector>

#include "backends/wayland/CompositorWindows.h"
#include "platform/WindowServer.h"

namespace nimbra::wayland {

class CompositorWindowServer final : public WindowServer {
 public:
  explicit CompositorWindowServer(CompositorIpc& ipc) : ipc_(ipc) {}

  std::vector<RawWindowRecord> onScreenWindows() override;
  std::vector<Screen> screens() override;

  // Reads the windows now; none when they cannot be read.
  std::optional<CompositorSnapshot> read();
  const std::optional<CompositorSnapshot>& lastRead() const { return last_; }
  // A frame in layout coordinates as screen space, by the outputs of the
  // last read (unchanged without outputs).
  Rect toScreen(const Rect& layout) const;

 private:
  CompositorIpc& ipc_;
  std::optional<CompositorSnapshot> last_;
};

// The records of a snapshot's visible windows, front to back.
std::vector<RawWindowRecord> windowRecords(const CompositorSnapshot& snapshot);

}  // namespace nimbra::wayland

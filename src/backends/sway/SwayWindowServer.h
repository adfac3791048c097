#pragma once

// The window list and the screens of a sway desktop, read from the layout
// tree over the IPC socket (SwayTree.h says what is read).
//
// Implements:
// - onScreenWindows(): one GET_TREE per call, the visible windows front to
//   back as raw records: number = container id, owner = pid, layer 0 (sway
//   has no window layers; floating windows are simply in front), title, and
//   the size of the frame with its title bar. No alpha: sway's opacity
//   command is not in the tree. The program's own layer-shell panels are
//   not windows of the tree and so are not listed.
// - screens(): the outputs of the last tree read (read once if none was),
//   the primary first, in screen space (OutputLayout.h); the visible frame
//   is the whole output.
// - tree(): the last tree read, for the other sway services; frameOf()
//   converts a window's frame to screen space.
//
// Not implemented:
// - The tree is read on every call; no change counting (sway announces no
//   moves, so a cache would go stale unannounced).
// - Bars' exclusive zones are not subtracted from the visible frame.

#include <optional>
#include <vector>

#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayTree.h"
#include "platform/WindowServer.h"

namespace nimbra::sway {

class SwayWindowServer final : public WindowServer {
 public:
  explicit SwayWindowServer(SwayIpc& ipc) : ipc_(ipc) {}

  std::vector<RawWindowRecord> onScreenWindows() override;
  std::vector<Screen> screens() override;

  // Reads the tree now; none when it cannot be read.
  std::optional<SwayTree> readTree();
  const std::optional<SwayTree>& lastTree() const { return last_; }
  // A frame in layout coordinates as screen space, by the outputs of the
  // last tree read (unchanged without outputs).
  Rect toScreen(const Rect& layout) const;

 private:
  SwayIpc& ipc_;
  std::optional<SwayTree> last_;
};

// The records of a tree's visible windows, front to back.
std::vector<RawWindowRecord> windowRecords(const SwayTree& tree);

}  // namespace nimbra::sway

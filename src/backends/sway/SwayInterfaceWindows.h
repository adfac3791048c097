#pragma once

// The program's own windows on sway (the interface's panel and settings
// window). A Wayland client has no say over where its windows go, so they
// are placed and brought forward through sway's IPC.
//
// Implements:
// - The program's windows float from the start: a `for_window [pid=P]
//   floating enable` rule added when made (a window tiled first is
//   configured to its tile's size, which Qt takes and keeps when it floats
//   later). A config reload drops the rule; place() still floats them.
// - place(): once the window of this process with that title is in the
//   tree (it maps a few frames after Qt shows it; looked for every 10 ms
//   for a second), `[con_id=N] floating enable, move absolute position X Y`
//   (with `border none` first for a frameless window, which sway would
//   otherwise frame), the frame kept inside the work area (a visible
//   workspace's usable rect: the output without its bars) nearest the
//   asked place. A later place() of the same title replaces one still
//   waiting; a raise() waits beside it.
// - raise(): `[con_id=N] focus`, once the window is in the tree. sway only
//   marks a window urgent when it asks for activation itself.
// - keepInside() and visibleWorkAreas(): the rules of the above, pure.
//
// Not implemented:
// - A window that maps later than a second after it was asked for stays
//   where sway put it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayTree.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/MainLoop.h"

namespace nimbra::sway {

// Rects here are in sway's layout coordinates (top-left origin, y down).

// The usable rects of the visible workspaces in a GET_WORKSPACES reply.
std::vector<Rect> visibleWorkAreas(std::string_view workspacesJson);
// `frame` moved (never resized) into the area nearest its top-left corner;
// as it is when there are no areas. A frame larger than the area keeps its
// top-left corner inside.
Rect keepInside(Rect frame, const std::vector<Rect>& areas);
// The container of this process's window titled `title`.
std::optional<std::int64_t> ownWindow(const SwayTree& tree, ProcessID pid, std::string_view title);

class SwayInterfaceWindows {
 public:
  SwayInterfaceWindows(SwayIpc& ipc, MainLoop& loop, ProcessID self);

  void place(const std::string& title, Rect frame, bool frameless);
  void raise(const std::string& title);

 private:
  // What sway is told for the window's container once it is there.
  using Command = std::function<std::string(std::int64_t)>;
  // Takes its arguments by value: the task that retries owns them and goes
  // while it runs.
  void whenMapped(std::string title, std::string verb, Command command, int attemptsLeft);
  std::optional<std::int64_t> find(std::string_view title);

  SwayIpc& ipc_;
  MainLoop& loop_;
  ProcessID self_;
  // By title and verb ("place", "raise").
  std::map<std::pair<std::string, std::string>, TaskHandle> waiting_;
};

}  // namespace nimbra::sway

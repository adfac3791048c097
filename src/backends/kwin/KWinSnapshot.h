#pragma once

// What the script inside KWin reports: every window in KWin's stacking
// order, bottom to top, the active one, and what this KWin offers. Read
// from the JSON text of one report, as pure rules.
//
// Implements:
// - Per window: KWin's internal id (a UUID, stable for the window's life),
//   pid, resource class, desktop file name, caption, frame geometry in
//   KWin's layout (top-left origin, y down, logical units), minimised,
//   whether it is an ordinary window or a dialog (panels, docks, the
//   desktop and notifications are neither), what it is for (a dialog,
//   modal or not, a menu, a popup, a tooltip: a kWindowRole text) and the
//   window it is transient for.
// - Why it was sent: added, removed, activated, geometry, caption,
//   minimized, stacking, start, request.
// - Whether KWin keeps a window directly below another by itself
//   (workspace.constrain) and whether the shortcut was registered.
// - A report that is not JSON of this shape is an error; a window entry
//   without an id is skipped, missing fields take their empty value.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Identifiers.h"

namespace nimbra::kwin {

struct KWinWindow {
  std::string id;
  ProcessID pid = 0;
  std::string resourceClass;
  std::string desktopFile;
  std::string caption;
  Rect frame;
  bool minimized = false;
  bool fullScreen = false;
  bool ordinary = false;  // a normal window or a dialog
  std::string role;          // a kWindowRole text; empty for a plain window
  std::string transientFor;  // KWin's id of the window it serves, if any
  friend bool operator==(const KWinWindow&, const KWinWindow&) = default;
};

struct KWinSnapshot {
  std::string why;
  std::vector<KWinWindow> windows;  // bottom to top
  std::string active;
  bool constrain = false;
  bool shortcut = false;
  std::string held;  // the window a panel is kept below, if any
};

std::expected<KWinSnapshot, std::string> parseReport(std::string_view json);

}  // namespace nimbra::kwin

#pragma once

#include <optional>
#include <vector>

#include "model/BackdropScreens.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

namespace nimbra {

// A window on screen, as the screen rules need it: where it is (screen
// space) and whose it is.
struct PlacedWindow {
  Rect frame;
  ProcessID pid = 0;
  // The desktop's own word on whether it is full-screen, where it gives one:
  // on a tiling desktop a lone window covers its screen without being a
  // full-screen video.
  std::optional<bool> fullScreen;
};

// The ordinary windows (layer 0) of `list`, front to back, that say where
// they are; the program's own (process `ownPid`), its panels among them,
// are left out.
std::vector<PlacedWindow> placedWindows(const WindowList& list, ProcessID ownPid);

// The frames of the program's own ordinary windows in `list` (its panel
// window, its settings window), its backdrop panels left out: where the
// backdrop floats above every window they keep holes of their own, so that
// they stay usable.
std::vector<Rect> ownWindowFrames(const WindowList& list, ProcessID ownPid);

struct ScreenRules {
  BackdropScreens screens = BackdropScreens::every;
  // A screen whose front window covers it whole and belongs to another
  // application (a video played full-screen) stays clear.
  bool leaveFullScreenClear = true;
};

// The screen the focus window is on: the one it overlaps most (the first of
// equals); the first screen when it overlaps none. Empty `screens`: 0.
std::size_t focusScreenIndex(const std::vector<Rect>& screens, const Rect& focusFrame);

// For each of `screens`, whether it gets a backdrop. The focus window's own
// screen always does. Another screen does not when the rules ask for the
// focus screen only, nor when its front window (the first of `frontToBack`
// that overlaps it) covers it whole, is not said to be anything but
// full-screen, and belongs to a process other than `focusPid`.
std::vector<bool> screensWithBackdrop(const std::vector<Rect>& screens, const Rect& focusFrame,
                                      ProcessID focusPid, const std::vector<PlacedWindow>& frontToBack,
                                      ScreenRules rules);

}  // namespace nimbra

/*
 * Turns a raw window list into the facts the screen rules need and decides which screens get a
 * backdrop. placedWindows and ownWindowFrames filter the list into other processes' ordinary
 * windows and the program's own. focusScreenIndex picks the screen sharing the most area with the
 * focus window. screensWithBackdrop starts with every screen on and clears screens by the rules,
 * judging each by the frontmost window that overlaps it.
 */
#include "overlay/ScreenChoice.h"

#include <algorithm>

#include "overlay/OverlayPanels.h"
#include "tracking/FocusTransients.h"
#include "tracking/RawFields.h"

namespace nimbra {
namespace {

double overlapArea(const Rect& a, const Rect& b) {
  const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
  const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  // Rectangles that only touch along an edge give zero width or height, so they count as not
  // overlapping.
  return w > 0 && h > 0 ? w * h : 0.0;
}

bool covers(const Rect& window, const Rect& screen) {
  return window.minX() <= screen.minX() && window.minY() <= screen.minY() &&
         window.maxX() >= screen.maxX() && window.maxY() >= screen.maxY();
}

}  // namespace

std::vector<PlacedWindow> placedWindows(const WindowList& list, ProcessID ownPid) {
  std::vector<PlacedWindow> out;
  for (const auto& r : list) {
    const auto owner = RawFields::integer<ProcessID>(r.ownerPID);
    const auto layer = RawFields::integer<std::int64_t>(r.layer);
    const auto frame = FocusTransients::frameOf(r);
    // Skips windows with no readable owner, the program's own windows, any layer other than 0 (an
    // unreadable layer included), and windows without a frame.
    if (!owner || *owner == ownPid || layer != 0 || !frame) continue;
    std::optional<bool> fullScreen;
    // A missing or unreadable fullScreen field stays nullopt; any non-zero number means
    // full-screen.
    if (const auto said = RawFields::number(r.fullScreen)) fullScreen = *said != 0;
    out.push_back(PlacedWindow{*frame, *owner, fullScreen});
  }
  return out;
}

std::vector<Rect> ownWindowFrames(const WindowList& list, ProcessID ownPid) {
  std::vector<Rect> out;
  for (const auto& r : list) {
    const auto owner = RawFields::integer<ProcessID>(r.ownerPID);
    const auto layer = RawFields::integer<std::int64_t>(r.layer);
    const auto title = RawFields::text(r.name);
    const auto frame = FocusTransients::frameOf(r);
    if (owner != ownPid || layer != 0 || !frame) continue;
    if (title && title->starts_with(kBackdropTitlePrefix)) continue;
    out.push_back(*frame);
  }
  return out;
}

std::size_t focusScreenIndex(const std::vector<Rect>& screens, const Rect& focusFrame) {
  std::size_t best = 0;
  double bestArea = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const double area = overlapArea(screens[i], focusFrame);
    // The strict comparison keeps the first of equal overlaps; with no overlap at all, best stays
    // 0.
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

std::vector<bool> screensWithBackdrop(const std::vector<Rect>& screens, const Rect& focusFrame,
                                      ProcessID focusPid, const std::vector<PlacedWindow>& frontToBack,
                                      ScreenRules rules) {
  std::vector<bool> out(screens.size(), true);
  if (screens.empty()) return out;
  const std::size_t focus = focusScreenIndex(screens, focusFrame);
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (i == focus) continue;
    if (rules.screens == BackdropScreens::focusScreen) {
      out[i] = false;
      continue;
    }
    if (!rules.leaveFullScreenClear) continue;
    const auto front = std::find_if(frontToBack.begin(), frontToBack.end(), [&](const PlacedWindow& w) {
      return overlapArea(w.frame, screens[i]) > 0;
    });
    // A window whose desktop gives no full-screen answer is treated as full-screen here.
    if (front != frontToBack.end() && front->pid != focusPid && front->fullScreen.value_or(true) &&
        covers(front->frame, screens[i])) {
      out[i] = false;
    }
  }
  return out;
}

}  // namespace nimbra

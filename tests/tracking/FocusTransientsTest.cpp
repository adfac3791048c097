/*
 * Tests FocusTransients, which picks from a raw window list the transient windows (dialogs, menus,
 * popups, tooltips) of the locked window's process, each with its frame when the record gives one.
 * backmost then chooses the window that the backdrop is placed under. The window helper builds raw
 * records whose role and transient-for parent are untyped RawValues, so the tests can also feed
 * values of the wrong kind.
 */
#include "tracking/FocusTransients.h"

#include <gtest/gtest.h>

#include "RawRecord.h"

namespace nimbra {
namespace {

using test::rawWindow;

constexpr WindowNumber kLocked = 10;
constexpr ProcessID kApp = 700;
constexpr ProcessID kOther = 800;

// Numbers are given as doubles because raw records hold untyped values; an empty role or parent
// means the field is absent.
RawWindowRecord window(double number, double pid, RawValue role = {}, RawValue parent = {}) {
  RawWindowRecord r = rawWindow(number, pid, 300, 200);
  r.role = std::move(role);
  r.transientFor = std::move(parent);
  return r;
}

// Keeps the transients' numbers in the order found, so tests can check order.
std::vector<WindowNumber> numbers(const std::vector<FocusTransients::Transient>& transients) {
  std::vector<WindowNumber> out;
  for (const auto& t : transients) out.push_back(t.number);
  return out;
}

// Tested rules: a dialog, or a window with no role, counts when it is transient for the locked
// window, while modal dialogs, menus, popups and tooltips of the locked process count without a
// parent. Another process never counts, even when it claims the locked window. A role or parent of
// the wrong raw kind, or a process id of 0, excludes the window.
TEST(FocusTransients, OnlyTheLockedProcessesDialogsMenusPopupsAndTooltipsStayClear) {
  const struct {
    const char* what;
    RawWindowRecord record;
    bool clear;
  } cases[] = {
      {"dialog of the locked window", window(20, kApp, kWindowRoleDialog, double(kLocked)), true},
      {"untyped window transient for it", window(21, kApp, {}, double(kLocked)), true},
      {"modal dialog of the application", window(22, kApp, kWindowRoleModalDialog), true},
      {"menu", window(23, kApp, kWindowRoleMenu), true},
      {"popup", window(24, kApp, kWindowRolePopup), true},
      {"tooltip", window(25, kApp, kWindowRoleTooltip), true},
      {"non-modal dialog serving nothing", window(26, kApp, kWindowRoleDialog), false},
      {"another window of the application", window(27, kApp), false},
      {"dialog of another of its windows", window(28, kApp, kWindowRoleDialog, 99.0), false},
      {"another application's dialog claiming the locked window",
       window(29, kOther, kWindowRoleDialog, double(kLocked)), false},
      {"another application's menu", window(30, kOther, kWindowRoleMenu), false},
      {"another application's modal dialog", window(31, kOther, kWindowRoleModalDialog), false},
      {"role of the wrong kind", window(32, kApp, 1.0), false},
      {"parent of the wrong kind", window(33, kApp, {}, std::string("10")), false},
      {"no owner", window(34, 0, kWindowRoleMenu), false},
  };
  for (const auto& c : cases) {
    // The locked window is in every list but is never counted, so a clear candidate gives exactly
    // one result.
    const WindowList list{c.record, window(kLocked, kApp)};
    const auto found = FocusTransients::of(list, kLocked, kApp);
    EXPECT_EQ(found.size(), c.clear ? 1u : 0u) << c.what;
  }
}

// The chain 40 → 30 → locked is followed even though 40 is listed before its parent, and results
// keep list order. Window 50 belongs to another process, so it is left out although its parent is
// 40.
TEST(FocusTransients, ADialogsOwnDialogStaysClearWhereverItIsListed) {
  // 40 serves 30, which serves the locked window; 40 comes first in the list.
  const WindowList list{window(40, kApp, kWindowRoleDialog, 30.0), window(kLocked, kApp),
                        window(30, kApp, kWindowRoleDialog, double(kLocked)),
                        window(50, kOther, kWindowRoleDialog, 40.0)};
  EXPECT_EQ(numbers(FocusTransients::of(list, kLocked, kApp)), (std::vector<WindowNumber>{40, 30}));
}

// A record without bounds, with NaN, or with 0 as its first bounds value still counts as a
// transient but has no frame. The first case shows RawBounds{120, 80, 300, 400} becoming Rect{300,
// 400, 120, 80}.
TEST(FocusTransients, FramesComeFromFinitePositionsOnly) {
  RawWindowRecord placed = window(20, kApp, kWindowRoleMenu);
  placed.bounds = RawBounds{120.0, 80.0, 300.0, 400.0};
  RawWindowRecord unplaced = window(21, kApp, kWindowRoleMenu);
  RawWindowRecord odd = window(22, kApp, kWindowRoleMenu);
  odd.bounds = RawBounds{120.0, 80.0, std::nan(""), 400.0};
  RawWindowRecord empty = window(23, kApp, kWindowRoleMenu);
  empty.bounds = RawBounds{0.0, 80.0, 300.0, 400.0};
  const auto found = FocusTransients::of({placed, unplaced, odd, empty}, kLocked, kApp);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].frame, (Rect{300, 400, 120, 80}));
  EXPECT_FALSE(found[1].frame);
  EXPECT_FALSE(found[2].frame);
  EXPECT_FALSE(found[3].frame);
}

// The anchor is the locked window unless a transient is listed after it; then it is the
// last-listed such transient. If the locked window is missing from the list, it stays the anchor.
TEST(FocusTransients, TheBackdropGoesBelowATransientTheWindowManagerPutBehind) {
  const auto dialog = window(20, kApp, kWindowRoleDialog, double(kLocked));
  const auto menu = window(21, kApp, kWindowRoleMenu);
  const auto other = window(30, kOther);
  const auto locked = window(kLocked, kApp);
  const struct {
    const char* what;
    WindowList list;
    WindowNumber anchor;
  } cases[] = {
      {"transients in front", {menu, dialog, locked, other}, kLocked},
      {"dialog behind", {menu, locked, other, dialog}, 20},
      {"both behind, backmost wins", {locked, dialog, menu}, 21},
      {"locked not listed", {dialog, menu}, kLocked},
  };
  for (const auto& c : cases) {
    const auto transients = FocusTransients::of(c.list, kLocked, kApp);
    EXPECT_EQ(FocusTransients::backmost(c.list, kLocked, transients), c.anchor) << c.what;
  }
}

}  // namespace
}  // namespace nimbra

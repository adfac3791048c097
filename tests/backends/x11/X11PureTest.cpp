/*
 * Checks the pure X11 helpers without a server. They cover coordinate conversion between X space
 * and screen space, window layer and role from window types and states, Latin-1 titles and
 * opacity, and the text table of window records with its lock column and title escaping. Each test
 * walks a table of cases and names the failing one with SCOPED_TRACE or a streamed message.
 */
#include <gtest/gtest.h>

#include "backends/x11/ScreenSpace.h"
#include "backends/x11/WindowProperties.h"
#include "backends/x11/WindowTable.h"

namespace nimbra::x11 {
namespace {

// One conversion case. X space has y growing downward; screen space, by these cases, is measured
// upward from the primary monitor's bottom edge. topLeft is the rectangle's origin relative to the
// primary's top-left corner.
struct SpaceCase {
  const char* name;
  Rect primary;  // X coordinates
  Rect x;        // a rectangle in X coordinates
  Rect screen;   // the same in screen space
  Point topLeft;
};

TEST(ScreenSpace, ConvertsBothWaysAgainstThePrimaryMonitor) {
  // The cases fit screen.x = x.x − primary.x and screen.y = primary.y + primary.h − (x.y + x.h).
  // For "primary on the right", 1024 − (0 + 800) gives 224 and 0 − 1280 gives −1280.
  const SpaceCase cases[] = {
      {"primary itself", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 0}},
      {"window near the top",
       {0, 0, 1280, 800},
       {100, 50, 400, 300},
       {100, 450, 400, 300},
       {100, 50}},
      {"primary on the right",
       {1280, 0, 1280, 1024},
       {0, 0, 1280, 800},
       {-1280, 224, 1280, 800},
       {-1280, 0}},
      {"monitor below the primary",
       {0, 0, 1920, 1080},
       {0, 1080, 1920, 1080},
       {0, -1080, 1920, 1080},
       {0, 1080}},
      {"primary lower than the other",
       {0, 300, 1000, 700},
       {1000, 0, 800, 600},
       {1000, 400, 800, 600},
       {1000, -300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toScreenSpace(c.x, c.primary), c.screen);
    // Both directions are checked, so each case also proves the round trip.
    EXPECT_EQ(fromScreenSpace(c.screen, c.primary), c.x);
    EXPECT_EQ(toTopLeftSpace({c.x.x, c.x.y}, c.primary), c.topLeft);
  }
}

TEST(WindowProperties, LayerOfEveryKindAndState) {
  struct Case {
    const char* type;
    bool above, below;
    std::optional<int> layer;
  };
  // Below wins over above: both set gives −1. Dock and tooltip keep their own layer whatever the
  // flags, and the desktop type gets no layer at all.
  const Case cases[] = {
      {"_NET_WM_WINDOW_TYPE_NORMAL", false, false, 0},
      {"_NET_WM_WINDOW_TYPE_DIALOG", false, false, 0},
      {"_NET_WM_WINDOW_TYPE_NORMAL", true, false, kFloatingLayer},
      {"_NET_WM_WINDOW_TYPE_NORMAL", false, true, -1},
      {"_NET_WM_WINDOW_TYPE_NORMAL", true, true, -1},
      {"_NET_WM_WINDOW_TYPE_UTILITY", false, false, kFloatingLayer},
      {"_NET_WM_WINDOW_TYPE_DOCK", false, true, kDockLayer},
      {"_NET_WM_WINDOW_TYPE_NOTIFICATION", false, false, kNotificationLayer},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", false, false, kMenuLayer},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", true, false, kMenuLayer},
      {"_NET_WM_WINDOW_TYPE_DESKTOP", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto kind = windowKindNamed(c.type);
    ASSERT_TRUE(kind);
    EXPECT_EQ(windowLayer(*kind, c.above, c.below), c.layer);
  }
  // Names outside the known set, including another desktop's extension type, give no kind.
  EXPECT_FALSE(windowKindNamed("_NET_WM_WINDOW_TYPE_UNKNOWN"));
  EXPECT_FALSE(windowKindNamed("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"));
}

TEST(WindowProperties, RoleOfEveryTypeModalAndOverrideRedirect) {
  const struct {
    std::string_view type;
    bool modal;
    bool overrideRedirect;
    const char* role;
  } cases[] = {
      {"_NET_WM_WINDOW_TYPE_DIALOG", false, false, kWindowRoleDialog},
      {"_NET_WM_WINDOW_TYPE_DIALOG", true, false, kWindowRoleModalDialog},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", false, true, kWindowRoleMenu},
      {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", false, false, kWindowRoleMenu},
      {"_NET_WM_WINDOW_TYPE_MENU", false, false, kWindowRoleMenu},
      {"_NET_WM_WINDOW_TYPE_COMBO", false, false, kWindowRoleMenu},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", false, true, kWindowRoleTooltip},
      {"", true, false, kWindowRoleModalDialog},
      {"", false, true, kWindowRolePopup},
      {"", false, false, nullptr},
      {"_NET_WM_WINDOW_TYPE_NORMAL", true, true, nullptr},
      {"_NET_WM_WINDOW_TYPE_DOCK", false, true, nullptr},
      {"_NET_WM_WINDOW_TYPE_DND", false, true, nullptr},
  };
  // With no type, modal alone makes a modal dialog and override-redirect alone a popup. A normal,
  // dock or drag-and-drop type gives no role, even with flags set.
  for (const auto& c : cases) {
    const char* role = windowRole(c.type, c.modal, c.overrideRedirect);
    // Null roles are compared as the word none, so a null on either side still prints readably.
    EXPECT_EQ(role ? std::string(role) : "none", c.role ? std::string(c.role) : "none")
        << c.type << " modal " << c.modal << " override-redirect " << c.overrideRedirect;
  }
}

TEST(WindowProperties, Latin1TitlesBecomeUtf8) {
  EXPECT_EQ(latin1ToUtf8("plain"), "plain");
  // Each Latin-1 byte at or above 0x80 becomes two UTF-8 bytes, while ASCII passes unchanged.
  EXPECT_EQ(latin1ToUtf8("\xe9t\xe9"), "été");
  EXPECT_EQ(latin1ToUtf8("\xff\xa0\x80"), "\xc3\xbf\xc2\xa0\xc2\x80");
  // The embedded NUL survives because the view carries its length instead of stopping at the
  // terminator.
  EXPECT_EQ(latin1ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_DOUBLE_EQ(opacityFraction(0xffffffffu), 1.0);
  EXPECT_DOUBLE_EQ(opacityFraction(0), 0.0);
}

TEST(WindowTable, OneLinePerRecordWithTheLockVerdict) {
  // Builds a record whose alpha stays unset unless given, so the table can print a dash for it.
  auto record = [](double n, double pid, double layer, std::optional<double> alpha, double w,
                   double h, std::string title) {
    RawWindowRecord r{n, pid, layer, {}, title, RawBounds{w, h}};
    if (alpha) r.alpha = *alpha;
    return r;
  };
  // Only the first row is locked. The second belongs to pid 100, which windowTable is told is its
  // own; the third is nearly transparent; the fourth sits in layer 3. The last has no fields at
  // all, and each missing one prints as a dash.
  const std::vector<RawWindowRecord> records = {
      record(4194313, 700, 0, std::nullopt, 812, 629, "notes.txt — Editor"),
      record(2097152, 100, 0, 1.0, 1280, 800, "own panel"),
      record(6291459, 700, 0, 0.02, 812, 629, "faint"),
      record(6291460, 700, 3, std::nullopt, 812, 629, "palette"),
      RawWindowRecord{8388608.0, {}, {}, {}, {}, std::nullopt},
  };
  // Every pid resolves to a regular application, so the lock column depends on the records alone.
  const auto apps = [](ProcessID pid) -> std::optional<RunningApp> {
    return RunningApp{pid, "org.example.Editor", "Editor", ActivationPolicy::regular, false};
  };
  const std::string table = windowTable(records, 100, apps);
  EXPECT_EQ(table,
            "WINDOW     PID      LAYER ALPHA SIZE        LOCK TITLE\n"
            "4194313    700          0     - 812x629     yes  notes.txt — Editor\n"
            "2097152    100          0  1.00 1280x800    no   own panel\n"
            "6291459    700          0  0.02 812x629     no   faint\n"
            "6291460    700          3     - 812x629     no   palette\n"
            "8388608    -            -     - -           no   -\n");
}


// Titles other programs chose: one row each, nothing in them acts on the
// terminal, and invalid UTF-8 is replaced.
TEST(WindowTable, HostileTitlesStayInTheirRowEscaped) {
  const struct {
    std::string title;
    std::string shown;
  } cases[] = {
      {"a\n8388608    1        0     - 1x1         yes  forged", R"(a\n8388608    1        0     - 1x1         yes  forged)"},
      {"\x1b]0;owned\x07\x1b[2J", R"(\e]0;owned\x07\e[2J)"},
      {std::string("nul\0here\r", 9), R"(nul\x00here\r)"},
      {"bad \xff\xfe utf-8", "bad \ufffd\ufffd utf-8"},
  };
  for (const auto& c : cases) {
    const std::vector<RawWindowRecord> records = {
        RawWindowRecord{4194313.0, 700.0, 0.0, {}, c.title, RawBounds{812.0, 629.0}}};
    // No application is known for any pid, and every row here reads no in the lock column.
    const auto none = [](ProcessID) -> std::optional<RunningApp> { return std::nullopt; };
    const std::string table = windowTable(records, 100, none);
    // Only the row after the header is compared. A newline in a title must stay escaped so it
    // cannot start a forged row. Control bytes print as escapes, and each invalid UTF-8 byte
    // becomes U+FFFD.
    EXPECT_EQ(table.substr(table.find('\n') + 1),
              "4194313    700          0     - 812x629     no   " + c.shown + "\n");
  }
}

}  // namespace
}  // namespace nimbra::x11

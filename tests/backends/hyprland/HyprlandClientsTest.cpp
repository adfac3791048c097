// Hyprland's client and monitor lists read into the compositor snapshot,
// over recorded answers: replies/monitors.json (DP-1 2560x1440 showing
// workspace 1; HDMI-A-1 at 1.5 and turned, showing 4 and the special
// workspace -98; a disabled third) and replies/clients.json (windows on
// shown and hidden workspaces, floating, full-screen, pinned, hidden,
// unmapped, and one with a broken address).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backends/hyprland/HyprlandClients.h"

namespace nimbra::hyprland {
namespace {

// Reads a recorded reply whole from the folder named by NIMBRA_HYPRLAND_REPLIES; a file that
// cannot be opened yields an empty string.
std::string recorded(const std::string& name) {
  std::ifstream in(std::string(NIMBRA_HYPRLAND_REPLIES) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HyprlandClientsTest, MonitorsAreLogicalRectsOfTheEnabledOnes) {
  // The disabled third monitor is left out, so two remain, in the reply's order.
  const auto monitors = parseMonitors(recorded("monitors.json"));
  ASSERT_TRUE(monitors) << monitors.error();
  ASSERT_EQ(monitors->size(), 2u);
  EXPECT_EQ((*monitors)[0].output.name, "DP-1");
  EXPECT_EQ((*monitors)[0].output.logical, (Rect{0, 0, 2560, 1440}));
  EXPECT_EQ((*monitors)[0].activeWorkspace, 1);
  // 1920x1080 at 1.5 is 1280x720, turned a quarter: 720x1280.
  EXPECT_EQ((*monitors)[1].output.logical, (Rect{2560, 0, 720, 1280}));
  // The scale is held as a whole number: the recorded 1.5 is expected as 2.
  EXPECT_EQ((*monitors)[1].output.scale, 2);
  EXPECT_EQ((*monitors)[1].specialWorkspace, -98);
}

TEST(HyprlandClientsTest, WindowsFrontToBackWithWhatAMonitorShowsVisible) {
  const auto monitors = parseMonitors(recorded("monitors.json"));
  ASSERT_TRUE(monitors);
  // Visibility is judged against what these monitors show, so the monitor list must be parsed
  // first and passed in.
  const auto snapshot = parseClients(recorded("clients.json"), *monitors);
  ASSERT_TRUE(snapshot) << snapshot.error();
  struct Expected {
    const char* title;
    bool visible;
  };
  // Full-screen, then floating, then tiled, each most recently focused
  // first; the windows no monitor shows last.
  const std::vector<Expected> order = {
      {"video", true},           {"floating, focused", true},    {"floating xterm", true},
      {"pinned", true},          {"scratchpad shown", true},     {"tiled right", true},
      {"tiled left", true},      {"other workspace", false},     {"a tab behind another", false},
  };
  // The count must match before titles are compared, so an extra or missing window fails here
  // instead of shifting every later check.
  ASSERT_EQ(snapshot->windows.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i].title);
    EXPECT_EQ(snapshot->windows[i].title, order[i].title);
    EXPECT_EQ(snapshot->windows[i].visible, order[i].visible);
  }
  ASSERT_TRUE(snapshot->focused);
  // The focused address comes from the reply, and the window at index 1 is the one marked focused.
  EXPECT_EQ(*snapshot->focused, 0x5f1a2b3c4d30);
  EXPECT_TRUE(snapshot->windows[1].focused);
  EXPECT_EQ(snapshot->outputs.size(), 2u);
}

TEST(HyprlandClientsTest, OnlyHyprlandsFullScreenModeMakesAWindowFullScreen) {
  const auto monitors = parseMonitors(recorded("monitors.json"));
  ASSERT_TRUE(monitors);
  // Only a numeric mode of 2 or 3, or a boolean true with fullscreenMode 0, counts; 0, 1, a
  // boolean with mode 1, a string and an absent field do not.
  const struct {
    const char* fields;
    bool fullScreen;
  } cases[] = {
      {R"("fullscreen": 0)", false},
      {R"("fullscreen": 1)", false},  // maximised
      {R"("fullscreen": 2)", true},
      {R"("fullscreen": 3)", true},
      {R"("fullscreen": true, "fullscreenMode": 0)", true},  // before 0.42
      {R"("fullscreen": true, "fullscreenMode": 1)", false},
      {R"("fullscreen": "2")", false},
      {R"("pid": 1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    // Each case is one mapped client at 0,0 filling DP-1 on workspace 1, with only the full-screen
    // fields varied.
    const std::string client = std::string(R"([{"address": "0x10", "mapped": true, "at": [0, 0],
        "size": [2560, 1440], "workspace": {"id": 1}, )") + c.fields + "}]";
    const auto snapshot = parseClients(client, *monitors);
    ASSERT_TRUE(snapshot) << snapshot.error();
    ASSERT_EQ(snapshot->windows.size(), 1u);
    EXPECT_EQ(snapshot->windows[0].fullscreen, c.fullScreen);
  }
}

TEST(HyprlandClientsTest, AWindowCarriesItsAddressProcessClassAndFrame) {
  const auto snapshot = parseClients(recorded("clients.json"), *parseMonitors(recorded("monitors.json")));
  ASSERT_TRUE(snapshot);
  // Index 2 is the floating xterm and index 5 the tiled right window, by the order the previous
  // test fixes.
  const auto& xterm = snapshot->windows[2];
  EXPECT_EQ(xterm.id, 0x5f1a2b3c4d40);
  EXPECT_EQ(xterm.pid, 4104);
  EXPECT_EQ(xterm.x11Class, "XTerm");
  // The xterm's reply has an X11 class but no app id.
  EXPECT_FALSE(xterm.appId);
  EXPECT_TRUE(xterm.floating);
  EXPECT_EQ(xterm.frame, (Rect{100, 100, 400, 300}));
  const auto& editor = snapshot->windows[5];
  EXPECT_EQ(editor.appId, "org.example.Editor");
  EXPECT_FALSE(editor.floating);
}

TEST(HyprlandClientsTest, BrokenAnswersAreErrors) {
  EXPECT_FALSE(parseMonitors("unknown request"));
  // A reply that is not a list is an error, even with no monitors given.
  EXPECT_FALSE(parseClients("{\"not\": \"a list\"}", {}));
  // Entries of the wrong shape are skipped, not fatal.
  const auto odd = parseClients(R"([1, "x", {"mapped": true, "address": "0x10", "at": "here"}])", {});
  ASSERT_TRUE(odd);
  ASSERT_EQ(odd->windows.size(), 1u);
  EXPECT_EQ(odd->windows[0].frame, (Rect{}));
}

TEST(HyprlandClientsTest, AddressesRoundTripAndOnlyHexAddressesAreRead) {
  EXPECT_EQ(parseAddress("0x5f1a2b3c4d10"), 0x5f1a2b3c4d10);
  EXPECT_EQ(formatAddress(0x5f1a2b3c4d10), "0x5f1a2b3c4d10");
  // Rejected: empty text, a bare prefix, zero, no 0x prefix, a non-hex digit, trailing space or
  // text, and an all-ones value.
  for (const char* bad : {"", "0x", "0x0", "5f1a", "0x5g", "0x12 ", "0x1;exec", "0xffffffffffffffff"}) {
    EXPECT_FALSE(parseAddress(bad)) << bad;
  }
}

}  // namespace
}  // namespace nimbra::hyprland

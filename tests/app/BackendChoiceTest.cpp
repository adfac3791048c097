// Which desktop the program runs on, from the session's environment and the
// names on its bus.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "app/BackendChoice.h"

namespace nimbra::app {
namespace {

// One row of the desktop choice table. `requested` is the name passed to chooseDesktop, where
// "auto" lets the session decide. `chosen` empty means a refusal is expected whose text contains
// `messageHas`.
struct ChoiceCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::set<std::string> busNames;
  const char* requested;
  std::optional<DesktopKind> chosen;  // none: refused
  const char* messageHas = "";        // part of the refusal
  bool asksTheBus = false;  // it costs a connection: only when the session says nothing we know
};

// GoogleTest prints a failing parameter through PrintTo, so a failure shows the row's name instead
// of a byte dump of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChooseDesktop : public ::testing::TestWithParam<ChoiceCase> {};

// Feeds chooseDesktop a reader and a bus query backed only by the row's maps, so nothing of the
// real session leaks in. Kinds are compared through desktopName, so a mismatch prints readable
// names.
TEST_P(ChooseDesktop, FollowsTheSession) {
  const ChoiceCase& c = GetParam();
  std::set<std::string> asked;
  // An absent key reads as nullopt, but a key set to "" reads as empty text; EmptySwaysockIsNoSway
  // depends on that difference.
  const EnvironmentReader environment = [&](std::string_view name) -> std::optional<std::string> {
    auto it = c.environment.find(std::string(name));
    if (it == c.environment.end()) return std::nullopt;
    return it->second;
  };
  // Each queried name is recorded, so a non-empty `asked` means the chooser consulted the bus at
  // least once, whatever the answer was.
  const BusNameQuery bus = [&](std::string_view name) {
    asked.insert(std::string(name));
    return c.busNames.contains(std::string(name));
  };
  const auto chosen = chooseDesktop(c.requested, environment, bus);
  if (c.chosen) {
    ASSERT_TRUE(chosen.has_value()) << chosen.error();
    EXPECT_EQ(desktopName(*chosen), desktopName(*c.chosen));
  } else {
    // The streamed message is evaluated only when the assertion fails, that is when `chosen` holds
    // a value, so dereferencing it there is sound.
    ASSERT_FALSE(chosen.has_value()) << "chose " << desktopName(*chosen);
    // With the default `messageHas` of "", find returns 0 and any refusal text passes.
    EXPECT_NE(chosen.error().find(c.messageHas), std::string::npos) << chosen.error();
  }
  // The bus must be queried exactly when the row says so. A refusal on a Wayland session still
  // asks it first, while NoSessionAtAll refuses without asking.
  EXPECT_EQ(!asked.empty(), c.asksTheBus);
}

using K = DesktopKind;
// The smallest environment that marks a Wayland session: a session type plus a display.
const std::map<std::string, std::string> kWayland{{"XDG_SESSION_TYPE", "wayland"},
                                                  {"WAYLAND_DISPLAY", "wayland-0"}};
// std::map::insert keeps existing keys, so a row's own value for either Wayland variable wins. For
// example, wayland({{"DISPLAY", ":0"}}) yields three entries, with DISPLAY untouched.
std::map<std::string, std::string> wayland(std::map<std::string, std::string> more) {
  more.insert(kWayland.begin(), kWayland.end());
  return more;
}

// The third argument names each instance after its row, so a failure reads as
// Sessions/ChooseDesktop.FollowsTheSession/Sway. Forced names such as "x11" win over a Wayland
// environment without touching the bus.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ChooseDesktop,
    ::testing::Values(
        ChoiceCase{"X11Session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {}, "auto", K::x11},
        ChoiceCase{"DisplayWithoutSessionType", {{"DISPLAY", ":1"}}, {}, "auto", K::x11},
        ChoiceCase{"PlasmaOnWayland", wayland({{"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}}), {}, "auto", K::kwin},
        ChoiceCase{"UbuntuGnome", wayland({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}), {}, "auto", K::gnome},
        ChoiceCase{"DesktopNamesIgnoreCase", wayland({{"XDG_CURRENT_DESKTOP", "gnome"}}), {}, "auto", K::gnome},
        ChoiceCase{"Sway", wayland({{"XDG_CURRENT_DESKTOP", "sway"}, {"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}}), {}, "auto", K::sway},
        ChoiceCase{"SwayWithoutDesktopName", wayland({{"SWAYSOCK", "/tmp/sway.sock"}}), {}, "auto", K::sway},
        ChoiceCase{"Hyprland", wayland({{"HYPRLAND_INSTANCE_SIGNATURE", "abc_123"}}), {}, "auto", K::hyprland},
        ChoiceCase{"OnlyWaylandDisplaySet", {{"WAYLAND_DISPLAY", "wayland-1"}}, {"org.kde.KWin"}, "auto", K::kwin, "", true},
        ChoiceCase{"KWinFoundOnTheBus", wayland({}), {"org.kde.KWin"}, "auto", K::kwin, "", true},
        ChoiceCase{"GnomeShellFoundOnTheBus", wayland({{"XDG_CURRENT_DESKTOP", "Unity"}}), {"org.gnome.Shell"}, "auto", K::gnome, "", true},
        ChoiceCase{"EmptySwaysockIsNoSway", wayland({{"SWAYSOCK", ""}}), {}, "auto", std::nullopt, "KDE Plasma (KWin), GNOME, sway and Hyprland", true},
        ChoiceCase{"Labwc", wayland({{"XDG_CURRENT_DESKTOP", "labwc:wlroots"}}), {}, "auto", std::nullopt, "this Wayland desktop (labwc:wlroots) is not supported", true},
        ChoiceCase{"UnnamedWaylandDesktop", wayland({}), {}, "auto", std::nullopt, "where they are", true},
        ChoiceCase{"WaylandBeatsItsXwaylandDisplay", wayland({{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "niri"}}), {}, "auto", std::nullopt, "(niri) is not supported", true},
        ChoiceCase{"NoSessionAtAll", {}, {}, "auto", std::nullopt, "neither WAYLAND_DISPLAY nor DISPLAY"},
        ChoiceCase{"ForcedSim", wayland({{"XDG_CURRENT_DESKTOP", "KDE"}}), {}, "sim", K::sim},
        ChoiceCase{"ForcedX11", wayland({{"XDG_CURRENT_DESKTOP", "GNOME"}}), {}, "x11", K::x11},
        ChoiceCase{"ForcedSway", {{"DISPLAY", ":0"}}, {}, "sway", K::sway},
        ChoiceCase{"UnknownName", {{"DISPLAY", ":0"}}, {}, "weston", std::nullopt, "not 'weston'"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for desktopUnavailable: a kind already chosen, checked against the variables that kind
// needs.
struct UnavailableCase {
  const char* name;
  DesktopKind kind;
  std::map<std::string, std::string> environment;
  const char* messageHas;  // "": available
};

void PrintTo(const UnavailableCase& c, std::ostream* os) { *os << c.name; }

class DesktopUnavailable : public ::testing::TestWithParam<UnavailableCase> {};

// desktopUnavailable returns no text when the kind can run in this environment, and otherwise a
// sentence saying what is missing.
TEST_P(DesktopUnavailable, SaysPlainlyWhatCannotBeDone) {
  const auto& c = GetParam();
  const auto problem = desktopUnavailable(c.kind, [&](std::string_view name) -> std::optional<std::string> {
    auto it = c.environment.find(std::string(name));
    if (it == c.environment.end()) return std::nullopt;
    return it->second;
  });
  // An empty expected message means the kind must be available; `*problem` is streamed only when
  // that expectation fails, that is when a problem exists.
  if (*c.messageHas == '\0') {
    EXPECT_FALSE(problem) << *problem;
  } else {
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(c.messageHas), std::string::npos) << *problem;
  }
}

// Most kinds appear once with a working environment and once per missing variable.
// X11InsideWayland shows that a DISPLAY inside a Wayland session is still refused for X11.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopUnavailable,
    ::testing::Values(
        UnavailableCase{"X11WithDisplay", K::x11, {{"DISPLAY", ":0"}}, ""},
        UnavailableCase{"X11WithoutDisplay", K::x11, {}, "no X11 display"},
        UnavailableCase{"X11InsideWayland", K::x11, wayland({{"DISPLAY", ":0"}}), "Wayland session"},
        UnavailableCase{"Sim", K::sim, {}, ""},
        UnavailableCase{"KWinSession", K::kwin, wayland({}), ""},
        UnavailableCase{"KWinWithoutWaylandDisplay", K::kwin, {{"XDG_CURRENT_DESKTOP", "KDE"}}, "WAYLAND_DISPLAY is not set"},
        UnavailableCase{"GnomeSession", K::gnome, wayland({{"XDG_CURRENT_DESKTOP", "GNOME"}}), ""},
        UnavailableCase{"GnomeWithoutWayland", K::gnome, {{"XDG_CURRENT_DESKTOP", "GNOME"}}, "no GNOME Wayland session"},
        UnavailableCase{"SwaySession", K::sway, wayland({{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}}), ""},
        UnavailableCase{"SwayWithoutSocket", K::sway, wayland({}), "SWAYSOCK is not set"},
        UnavailableCase{"SwayWithoutWaylandDisplay", K::sway, {{"SWAYSOCK", "/tmp/sway.sock"}}, "WAYLAND_DISPLAY is not set"},
        UnavailableCase{"HyprlandSession", K::hyprland, wayland({{"HYPRLAND_INSTANCE_SIGNATURE", "abc_1_2"}}), ""},
        UnavailableCase{"HyprlandWithoutSignature", K::hyprland, wayland({}), "HYPRLAND_INSTANCE_SIGNATURE is not set"},
        UnavailableCase{"HyprlandWithoutWaylandDisplay", K::hyprland, {{"HYPRLAND_INSTANCE_SIGNATURE", "abc"}}, "WAYLAND_DISPLAY is not set"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra::app

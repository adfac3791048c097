/*
 * Decides which desktop backend the program runs on, from the command-line choice, the session's
 * environment and, only if needed, the session bus. One table ties each DesktopKind to its
 * command-line name and its title, and the lookups in both directions scan it. chooseDesktop maps
 * an explicit name through that table; "auto" tests for a Wayland session first and falls back to
 * X11 only when DISPLAY is set. desktopUnavailable separately checks that the variables a chosen
 * kind needs are present. Environment and bus arrive as callables, so every decision depends only
 * on what they return.
 */
#include "app/BackendChoice.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace nimbra::app {

namespace {

struct DesktopNames {
  DesktopKind kind;
  std::string_view name;
  std::string_view title;
};

// There is one row per DesktopKind, six in all. desktopNamed returns the first row whose name
// matches, so names must stay unique. "auto" has no row.
constexpr std::array kDesktops{
    DesktopNames{DesktopKind::x11, "x11", "an X11 desktop"},
    DesktopNames{DesktopKind::kwin, "kwin", "KDE Plasma (KWin) on Wayland"},
    DesktopNames{DesktopKind::gnome, "gnome", "GNOME on Wayland"},
    DesktopNames{DesktopKind::sway, "sway", "sway"},
    DesktopNames{DesktopKind::hyprland, "hyprland", "Hyprland"},
    DesktopNames{DesktopKind::sim, "sim", "the simulated desktop"},
};

constexpr std::string_view kSupported =
    R"(Desktops (--backend auto, the default, picks the session's own):
  x11        X11 desktops (Xfce, Cinnamon, MATE, GNOME or Plasma on Xorg,
             ...): stationary and compatibility modes
  kwin       KDE Plasma (KWin 6) on Wayland: compatibility mode
  gnome      GNOME on Wayland (with the program's GNOME Shell extension):
             stationary and compatibility modes
  sway       sway: compatibility mode
  hyprland   Hyprland: compatibility mode
  sim        the demonstration on a simulated desktop
Other Wayland desktops cannot be supported: they offer no way to read where
other programs' windows are.
)";

constexpr std::string_view kElsewhere =
    "Log in to an X11 session (\"GNOME on Xorg\", \"Plasma (X11)\" or similar), or try the "
    "demonstration with --backend sim.";

// An empty variable counts the same as an unset one.
bool nonEmpty(const std::optional<std::string>& value) { return value && !value->empty(); }

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME"); names are
// compared without regard to case.
bool currentDesktopIs(const EnvironmentReader& environment, std::string_view wanted) {
  // The value is walked entry by entry. With "ubuntu:GNOME" and wanted "GNOME", "ubuntu" fails,
  // rest becomes "GNOME", and that entry matches. std::ranges::equal also compares lengths, so
  // "GNOME-Classic" does not match "GNOME".
  const auto value = environment("XDG_CURRENT_DESKTOP");
  if (!value) return false;
  std::string_view rest = *value;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const auto entry = rest.substr(0, colon);
    if (std::ranges::equal(entry, wanted, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
    // The last entry has no colon; substr with npos has already taken all of it.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

bool isWaylandSession(const EnvironmentReader& environment) {
  const auto type = environment("XDG_SESSION_TYPE");
  // "wayland" must match exactly, in lower case. A non-empty WAYLAND_DISPLAY is enough on its own.
  return (type && *type == "wayland") || nonEmpty(environment("WAYLAND_DISPLAY"));
}

// The Wayland desktop of this session. What the session says of itself
// decides first; the bus is asked only when it says nothing we know.
std::optional<DesktopKind> waylandDesktop(const EnvironmentReader& environment,
                                          const BusNameQuery& busHasName) {
  // A session whose XDG_CURRENT_DESKTOP names KDE is taken as kwin even if SWAYSOCK is also set.
  // The bus is queried only after all four environment tests fail, KWin before GNOME Shell.
  if (currentDesktopIs(environment, "KDE")) return DesktopKind::kwin;
  if (currentDesktopIs(environment, "GNOME")) return DesktopKind::gnome;
  if (nonEmpty(environment("SWAYSOCK"))) return DesktopKind::sway;
  if (nonEmpty(environment("HYPRLAND_INSTANCE_SIGNATURE"))) return DesktopKind::hyprland;
  if (busHasName("org.kde.KWin")) return DesktopKind::kwin;
  if (busHasName("org.gnome.Shell")) return DesktopKind::gnome;
  return std::nullopt;
}

// When XDG_CURRENT_DESKTOP is set, its raw value goes into the message, e.g. "this Wayland desktop
// (Foo) is not supported: ...".
std::string unknownWaylandDesktop(const EnvironmentReader& environment) {
  const auto current = environment("XDG_CURRENT_DESKTOP");
  const std::string which =
      nonEmpty(current) ? "this Wayland desktop (" + *current + ")" : "this Wayland desktop";
  return which +
         " is not supported: Wayland shows a program neither the other programs' windows nor "
         "where they are, so BRISVAL NIMBRA reads them through the desktop's own interface, "
         "which exists on KDE Plasma (KWin), GNOME, sway and Hyprland. " +
         std::string(kElsewhere);
}

}  // namespace

// Scans the table; the empty result can only come from a value outside the six enumerators.
std::string_view desktopName(DesktopKind kind) {
  for (const auto& d : kDesktops)
    if (d.kind == kind) return d.name;
  return "";
}

std::string_view desktopTitle(DesktopKind kind) {
  for (const auto& d : kDesktops)
    if (d.kind == kind) return d.title;
  return "";
}

// Names are compared exactly, so "X11" is not found.
std::optional<DesktopKind> desktopNamed(std::string_view name) {
  for (const auto& d : kDesktops)
    if (d.name == name) return d.kind;
  return std::nullopt;
}

std::string_view supportedDesktops() { return kSupported; }

// An explicit name is returned without looking at the session; desktopUnavailable is what checks
// that it can run. With "auto", Wayland is tested before DISPLAY, so a Wayland session that also
// offers Xwayland's DISPLAY never gets x11.
std::expected<DesktopKind, std::string> chooseDesktop(std::string_view requested,
                                                      const EnvironmentReader& environment,
                                                      const BusNameQuery& busHasName) {
  if (requested != "auto") {
    if (auto kind = desktopNamed(requested)) return *kind;
    return std::unexpected("--backend is auto, x11, kwin, gnome, sway, hyprland or sim, not '" +
                           std::string(requested) + "'");
  }
  if (isWaylandSession(environment)) {
    if (auto kind = waylandDesktop(environment, busHasName)) return *kind;
    return std::unexpected(unknownWaylandDesktop(environment));
  }
  if (nonEmpty(environment("DISPLAY"))) return DesktopKind::x11;
  return std::unexpected(
      "no desktop session here (neither WAYLAND_DISPLAY nor DISPLAY is set). Start it from a "
      "desktop session, or try the demonstration with --backend sim.");
}

// Returns none when the kind can run. sim is never refused. For x11 the Wayland test comes before
// the DISPLAY test, so an Xwayland DISPLAY does not let it through. kwin needs only
// WAYLAND_DISPLAY, while sway and hyprland each also need their own variable.
std::optional<std::string> desktopUnavailable(DesktopKind kind,
                                              const EnvironmentReader& environment) {
  switch (kind) {
    case DesktopKind::sim:
      return std::nullopt;
    case DesktopKind::x11:
      if (isWaylandSession(environment)) {
        return "this is a Wayland session; the X11 backend would see only the windows of older "
               "X11 programs here. Leave --backend at auto to use the session's own desktop. " +
               std::string(kElsewhere);
      }
      if (!nonEmpty(environment("DISPLAY"))) {
        return "no X11 display (DISPLAY is not set). Start it from an X11 desktop session, or "
               "try the demonstration with --backend sim.";
      }
      return std::nullopt;
    case DesktopKind::sway:
      if (!nonEmpty(environment("SWAYSOCK"))) {
        return "no sway session here (SWAYSOCK is not set). Start it from a sway session.";
      }
      if (!nonEmpty(environment("WAYLAND_DISPLAY"))) {
        return "no Wayland display (WAYLAND_DISPLAY is not set). Start it from a sway session.";
      }
      return std::nullopt;
    case DesktopKind::gnome:
      // The shell itself and its extension are asked once the program
      // starts (the session bus); the environment only says whether this
      // is a Wayland session at all.
      if (!isWaylandSession(environment)) {
        return "no GNOME Wayland session here (neither XDG_SESSION_TYPE=wayland nor WAYLAND_DISPLAY). "
               "Start it from a GNOME session.";
      }
      return std::nullopt;
    case DesktopKind::hyprland:
      if (!nonEmpty(environment("HYPRLAND_INSTANCE_SIGNATURE"))) {
        return "no Hyprland session here (HYPRLAND_INSTANCE_SIGNATURE is not set). Start it from "
               "a Hyprland session.";
      }
      if (!nonEmpty(environment("WAYLAND_DISPLAY"))) {
        return "no Wayland display (WAYLAND_DISPLAY is not set). Start it from a Hyprland "
               "session.";
      }
      return std::nullopt;
    case DesktopKind::kwin:
      if (!nonEmpty(environment("WAYLAND_DISPLAY"))) {
        return "no Wayland display (WAYLAND_DISPLAY is not set). Start it from a Plasma (Wayland) "
               "session.";
      }
      return std::nullopt;
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

}  // namespace nimbra::app

#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "preferences/Environment.h"

namespace nimbra::app {

// The desktops the program knows. Each has (or will have) a backend of its
// own under src/backends; the simulated desktop is only ever chosen by name.
enum class DesktopKind { x11, kwin, gnome, sway, hyprland, sim };

// The name used on the command line and in messages ("x11", "kwin", ...).
std::string_view desktopName(DesktopKind kind);
// How a user knows the desktop ("KDE Plasma (KWin) on Wayland", ...).
std::string_view desktopTitle(DesktopKind kind);
// The kind named on the command line; none for an unknown name ("auto"
// included: it is not a desktop).
std::optional<DesktopKind> desktopNamed(std::string_view name);

// Whether a name is owned on the session bus. Asked only when the session's
// environment does not already tell the desktop, since it costs a connection.
using BusNameQuery = std::function<bool(std::string_view name)>;

// The desktop to run on: the one `requested` names, or with "auto" the one
// the session is. A Wayland session of a desktop that offers no way to read
// other windows' positions, or no session at all, is refused with a message
// that says which desktops are supported.
std::expected<DesktopKind, std::string> chooseDesktop(std::string_view requested,
                                                      const EnvironmentReader& environment,
                                                      const BusNameQuery& busHasName);

// Why the program cannot run on `kind` in this session, or not yet; none when
// it can. The X11 backend is refused in a Wayland session even where the
// session offers an X11 display for older programs: under Xwayland it would
// see only those programs' windows.
std::optional<std::string> desktopUnavailable(DesktopKind kind, const EnvironmentReader& environment);

// The supported desktops and their modes, one line each, for --help and
// the refusals.
std::string_view supportedDesktops();

}  // namespace nimbra::app

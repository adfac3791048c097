/*
 * Decides from the session's environment variables whether the program can run on X11. A Wayland
 * session is refused first, then a missing or empty DISPLAY, and each refusal is a message telling
 * the user what to do.
 */
#include "app/DesktopSession.h"

namespace nimbra::app {

std::optional<std::string> x11SessionProblem(const EnvironmentReader& environment) {
  const auto type = environment("XDG_SESSION_TYPE");
  const auto wayland = environment("WAYLAND_DISPLAY");
  // Either sign is enough to refuse: XDG_SESSION_TYPE set to wayland, or any non-empty
  // WAYLAND_DISPLAY, even when DISPLAY is also set.
  if ((type && *type == "wayland") || (wayland && !wayland->empty())) {
    return "this is a Wayland session; BRISVAL NIMBRA runs on X11 desktops only for now. "
           "Log in to an X11 session (\"GNOME on Xorg\" or similar), or try the demonstration "
           "with --backend sim.";
  }
  const auto display = environment("DISPLAY");
  if (!display || display->empty()) {
    return "no X11 display (DISPLAY is not set). Start it from an X11 desktop session, or try the "
           "demonstration with --backend sim.";
  }
  return std::nullopt;
}

}  // namespace nimbra::app

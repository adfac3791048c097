/*
 * Maps a desktop kind to the backend factory compiled into this build. Each kind whose
 * NIMBRA_HAVE_ macro is defined returns that backend's factory. A kind without one breaks out of
 * the switch and gets no factory.
 */
#include "app/DesktopBackend.h"

#ifdef NIMBRA_HAVE_X11
#include "app/X11DesktopBackend.h"
#endif
#ifdef NIMBRA_HAVE_SWAY
#include "app/SwayDesktopBackend.h"
#endif
#ifdef NIMBRA_HAVE_HYPRLAND
#include "app/HyprlandDesktopBackend.h"
#endif
#ifdef NIMBRA_HAVE_KWIN
#include "app/KWinDesktopBackend.h"
#endif
#ifdef NIMBRA_HAVE_GNOME
#include "app/GnomeDesktopBackend.h"
#endif

namespace nimbra::app {

std::optional<DesktopBackendFactory> desktopBackendFactory(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::x11:
#ifdef NIMBRA_HAVE_X11
      return x11DesktopBackend();
#else
      break;
#endif
    case DesktopKind::sway:
#ifdef NIMBRA_HAVE_SWAY
      return swayDesktopBackend();
#else
      break;
#endif
    case DesktopKind::gnome:
#ifdef NIMBRA_HAVE_GNOME
      return gnomeDesktopBackend();
#else
      break;
#endif
    case DesktopKind::hyprland:
#ifdef NIMBRA_HAVE_HYPRLAND
      return hyprlandDesktopBackend();
#else
      break;
#endif
    case DesktopKind::kwin:
#ifdef NIMBRA_HAVE_KWIN
      return kwinDesktopBackend();
#else
      break;
#endif
    // The simulated desktop never has a factory here, so a caller sees it as it sees a backend
    // this build lacks.
    case DesktopKind::sim:
      break;
  }
  return std::nullopt;
}

}  // namespace nimbra::app

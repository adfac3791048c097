#include "app/DesktopBackend.h"

#ifdef NIMBRA_HAVE_X11
#include "app/X11DesktopBackend.h"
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
    case DesktopKind::kwin:
    case DesktopKind::gnome:
    case DesktopKind::sway:
    case DesktopKind::hyprland:
    case DesktopKind::sim:
      break;
  }
  return std::nullopt;
}

}  // namespace nimbra::app

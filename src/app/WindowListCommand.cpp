/*
 * Prints the window table of one desktop for a bug report, reading it with only what each backend
 * needs instead of a full platform. listWindows refuses the simulated desktop and goes straight to
 * sway or Hyprland through their sockets. It checks other desktops with desktopUnavailable, then
 * dispatches to whichever readers the build includes. Each reader hands printTable the table text
 * or an error, and every failure writes one line to standard error and returns 2.
 */
#include "app/WindowListCommand.h"

#include <expected>
#include <iostream>
#include <string>
#include <string_view>

#ifdef NIMBRA_HAVE_X11
#include "backends/x11/WindowTable.h"
#endif
#ifdef NIMBRA_HAVE_KWIN
#include <unistd.h>

#include "BuildSettings.h"
#include "backends/kwin/KWinWindowTable.h"
#include "preferences/ResourceLocator.h"
#endif
#ifdef NIMBRA_HAVE_GNOME
#include "backends/gnome/GnomeWindowTable.h"
#endif
#ifdef NIMBRA_HAVE_SWAY
#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayWindowTable.h"
#endif
#ifdef NIMBRA_HAVE_HYPRLAND
#include "backends/hyprland/HyprlandIpc.h"
#include "backends/hyprland/HyprlandWindowTable.h"
#endif

namespace nimbra::app {

namespace {

// The table, or why it could not be read ("cannot read <what>: <why>").
[[maybe_unused]] int printTable(const std::expected<std::string, std::string>& table,
                                std::string_view what, std::ostream& out) {
  // On error nothing is written to out, so the output holds either the whole table or nothing.
  if (!table) {
    std::cerr << "brisval-nimbra: cannot read " << what << ": " << table.error() << std::endl;
    return 2;
  }
  out << *table;
  return 0;
}

#ifdef NIMBRA_HAVE_X11
int listX11Windows(std::ostream& out) {
  // Only what the table needs: no panels, no shortcut, no settings.
  return printTable(x11::windowTableOfDisplay(nullptr), "the X11 display", out);
}
#endif

#ifdef NIMBRA_HAVE_SWAY
int listSwayWindows(std::ostream& out) {
  // A missing SWAYSOCK is reported here, before any socket is tried.
  const auto path = sway::socketPathFromEnvironment();
  if (!path) {
    std::cerr << "brisval-nimbra: no sway session here (SWAYSOCK is not set)" << std::endl;
    return 2;
  }
  return printTable(sway::windowTableOfSway(*path), "sway's windows", out);
}
#endif

#ifdef NIMBRA_HAVE_HYPRLAND
int listHyprlandWindows(std::ostream& out) {
  const auto folder = hyprland::socketFolderFromEnvironment();
  if (!folder) {
    std::cerr << "brisval-nimbra: no Hyprland session here (HYPRLAND_INSTANCE_SIGNATURE is not set)"
              << std::endl;
    return 2;
  }
  return printTable(hyprland::windowTableOfHyprland(*folder), "Hyprland's windows", out);
}
#endif

#ifdef NIMBRA_HAVE_KWIN
int listKWinWindows(std::ostream& out) {
  std::error_code error;
  // /proc/self/exe names the running executable; its folder is a hint for findResourcesDirectory.
  // The hint is dropped when the link cannot be read, and an empty folder is passed when no
  // resources are found.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto resources = findResourcesDirectory(
      processEnvironment(), error ? std::nullopt : std::optional(exe.parent_path()));
  return printTable(kwin::windowTableOfKWin(std::string(build::identifier), resources.value_or("")),
                    "KWin's windows", out);
}
#endif

#ifdef NIMBRA_HAVE_GNOME
int listGnomeWindows(std::ostream& out) {
  return printTable(gnome::windowTableOfGnome(), "GNOME Shell's windows", out);
}
#endif

}  // namespace

// out is marked maybe_unused because a build with none of the readers never touches it.
int listWindows(DesktopKind desktop, [[maybe_unused]] std::ostream& out) {
  if (desktop == DesktopKind::sim) {
    std::cerr << "brisval-nimbra: --list-windows reads a real desktop, not the simulated one"
              << std::endl;
    return 2;
  }
#ifdef NIMBRA_HAVE_SWAY
  // Read through sway's socket, which needs nothing else of the session.
  if (desktop == DesktopKind::sway) return listSwayWindows(out);
#endif
#ifdef NIMBRA_HAVE_HYPRLAND
  if (desktop == DesktopKind::hyprland) return listHyprlandWindows(out);
#endif
  // For every other desktop the session check comes before any reading, and its own reason is
  // printed.
  if (auto problem = desktopUnavailable(desktop, processEnvironment())) {
    std::cerr << "brisval-nimbra: " << *problem << std::endl;
    return 2;
  }
#ifdef NIMBRA_HAVE_X11
  if (desktop == DesktopKind::x11) return listX11Windows(out);
#endif
#ifdef NIMBRA_HAVE_KWIN
  if (desktop == DesktopKind::kwin) return listKWinWindows(out);
#endif
#ifdef NIMBRA_HAVE_GNOME
  if (desktop == DesktopKind::gnome) return listGnomeWindows(out);
#endif
  // Reached when the desktop is not the simulated one but its reader is not compiled into this
  // build.
  std::cerr << "brisval-nimbra: this build cannot read the windows of " << desktopTitle(desktop)
            << std::endl;
  return 2;
}

}  // namespace nimbra::app

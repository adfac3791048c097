// The program front: it answers --help, --version, --list-windows and the
// control requests itself and loads the desktop module (Qt, ICU, cairo, the
// updater) only to run the demonstration or the desktop program, so that the
// quick commands start without loading those libraries.

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "BuildSettings.h"
#include "app/BackendChoice.h"
#include "app/ControlClient.h"
#include "app/DesktopModuleLoader.h"
#include "app/HeadlessDriver.h"
#include "app/SessionBusNames.h"
#include "app/WindowListCommand.h"

namespace {

// Printed by --help, followed by supportedDesktops().
constexpr const char* kHelp =
    R"(BRISVAL NIMBRA keeps one window sharp and softens everything behind it.

Usage: brisval-nimbra [--backend auto|x11|kwin|gnome|sway|hyprland|sim] [options]
       brisval-nimbra --list-windows
       brisval-nimbra --toggle | --on | --off | --status | --settings [PAGE]

  --backend auto       run on the desktop of this session (the default), in
                       the desktop's tray: a click on the icon opens the
                       panel, a right click offers the panel, the settings
                       and Quit; without a tray a second start opens the
                       panel as a window. The backdrop stays below the front
                       window; the shortcut Control-Alt-Super-F switches it
                       on and off. SIGINT, SIGTERM, Quit or logging out save
                       the settings and end it (exit 0), a lost desktop
                       connection ends it with exit 1. On a desktop it
                       cannot run on it says why and exits with 2.
  --backend NAME       run on that desktop instead of the session's own
  --backend sim        a demonstration on a simulated desktop instead: it
                       switches the backdrop on, brings another application
                       to the front, applies a preset, tries compatibility
                       mode, presses the shortcut and prints the status line
                       at each change; your desktop and settings are not
                       touched
  --fast               (sim) run the demonstration without waiting between steps
  --duration SECONDS   (sim) how long the demonstration lasts (default 5, at most 600)
  --list-windows       print the window list as the program sees it (number,
                       process, layer, alpha, size, whether it can be locked,
                       title), for a bug report
  --toggle             switch the running instance's backdrop on or off
  --on / --off         switch the running instance's backdrop on / off
  --status             print the running instance's status line and the
                       locked window, in the user's language
  --settings [PAGE]    open the running instance's settings window on a page:
                       0 General (the default), 1 Appearance, 2 Applications,
                       3 About
                       These print the reply and exit 0, or exit 3 when
                       no instance runs. Starting the program while it runs
                       opens the running instance's panel and exits 0.
  --version            print the version
  --help               show this text

)";

// A failed read sets ec instead of throwing and yields an empty path, which main turns into an
// empty directory.
std::filesystem::path executablePath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// Exit code 2 for unusable arguments, with a hint.
int refuse(const std::string& why) {
  std::cerr << "brisval-nimbra: " << why << " (try --help)\n";
  return 2;
}

// The same exit code as refuse but without the hint, for a session the program cannot run on.
int cannotRun(const std::string& why) {
  std::cerr << "brisval-nimbra: " << why << "\n";
  return 2;
}

}  // namespace

// Arguments are read left to right: --help and --version end the program as soon as they are
// reached, and an earlier bad option ends it first. A control request then takes precedence over
// everything else; next come choosing the desktop, --list-windows, the demonstration and the
// desktop program.
int main(int argc, char** argv) {
  const nimbra::app::DriverOptions demoDefaults;
  const auto exe = executablePath();
  const std::string exePath = exe.string();
  const std::string exeDir = exe.empty() ? std::string() : exe.parent_path().string();
  // The c_str pointers stay valid because exePath and exeDir live until main returns. The module
  // receives the arguments without the program name.
  NimbraModuleRequest program{NIMBRA_DESKTOP_PROGRAM, 0, exePath.c_str(), exeDir.c_str(),
                               demoDefaults.duration, demoDefaults.realTime ? 1 : 0,
                               argc - 1, argv + 1};
  std::string backend = "auto";
  bool listWindows = false;
  std::string request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp << nimbra::app::supportedDesktops();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "brisval-nimbra " << nimbra::build::version << "\n";
      return 0;
    }
    if (arg == "--fast") {
      program.demoRealTime = 0;
    } else if (arg == "--backend" && i + 1 < argc) {
      backend = argv[++i];
      if (backend != "auto" && !nimbra::app::desktopNamed(backend))
        return refuse("--backend is auto, x11, kwin, gnome, sway, hyprland or sim");
    } else if (arg == "--toggle" || arg == "--on" || arg == "--off" || arg == "--status") {
      // Giving the same request twice is refused too.
      if (!request.empty())
        return refuse("only one of --toggle, --on, --off, --status and --settings");
      // Strips the dashes, so --on becomes on.
      request = arg.substr(2);
    } else if (arg == "--settings") {
      if (!request.empty())
        return refuse("only one of --toggle, --on, --off, --status and --settings");
      std::string page = "0";
      // The page is optional and is taken only when the next argument does not start with a dash.
      // --settings 2 gives settings 2, and --settings --fast keeps page 0.
      if (i + 1 < argc && argv[i + 1][0] != '-') page = argv[++i];
      // Only one digit from 0 to 3 is accepted, so 10 or an empty argument is refused.
      if (page.size() != 1 || page[0] < '0' || page[0] > '3')
        return refuse("--settings takes a page from 0 to 3");
      request = "settings " + page;
    } else if (arg == "--list-windows") {
      listWindows = true;
    } else if (arg == "--duration" && i + 1 < argc) {
      try {
        std::size_t used = 0;
        // stod throws on text that is not a number or out of range. used catches trailing text:
        // for 5s, used is 1, not 2. The negated range test also rejects NaN, so 0 is refused and
        // 600 accepted.
        const double d = std::stod(argv[++i], &used);
        if (used != std::strlen(argv[i]) || !(d > 0 && d <= 600))
          throw std::invalid_argument("range");
        program.demoDuration = d;
      } catch (const std::exception&) {
        return refuse("--duration wants a number of seconds between 0 and 600");
      }
    } else {
      return refuse("unknown option '" + arg + "'");
    }
  }
  // A request ignores --list-windows and --backend, although the backend name was still checked.
  if (!request.empty()) {
    return nimbra::app::runControlCommand(nimbra::app::controlPaths(nimbra::processEnvironment()),
                                          request, std::cout, std::cerr);
  }
  const auto desktop = nimbra::app::chooseDesktop(backend, nimbra::processEnvironment(),
                                                  nimbra::app::sessionBusHasName);
  if (!desktop) return cannotRun(desktop.error());
  // Runs before the sim test, so sim lists windows too.
  if (listWindows) return nimbra::app::listWindows(*desktop, std::cout);
  // The demonstration skips desktopUnavailable and leaves the desktop field at 0.
  if (*desktop == nimbra::app::DesktopKind::sim) {
    program.program = NIMBRA_DEMO_PROGRAM;
    return nimbra::app::runDesktopModule(program, std::cerr);
  }
  if (auto problem = nimbra::app::desktopUnavailable(*desktop, nimbra::processEnvironment()))
    return cannotRun(*problem);
  program.desktop = static_cast<int>(*desktop);
  return nimbra::app::runDesktopModule(program, std::cerr);
}

/*
 * Runs the program on an X11 desktop without an interface window, and lists that desktop's
 * windows. runX11Program checks the session and defers to a running instance through the control
 * socket. It then blocks stop signals, opens the X11 platform on a poll loop and builds the
 * AppModel with an updater that never starts. It prints status changes and serves control requests
 * until a signal or a lost X server ends the loop. Teardown follows a fixed order, so the model is
 * gone before the settings are flushed.
 */
#include "app/X11Program.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <iostream>

#include "app/ControlClient.h"
#include "app/ControlServer.h"
#include "app/DesktopSession.h"
#include "app/EnvironmentSystemPreferences.h"
#include "app/UnavailableUpdater.h"
#include "appmodel/AppModel.h"
#include "platform/linux/PollMainLoop.h"
#include "platform/x11/WindowTable.h"
#include "platform/x11/X11Platform.h"
#include "preferences/ResourceLocator.h"

namespace nimbra::app {

namespace {

// Exit code 1 means the X server went away while running; 2 means no desktop could be opened or
// read.
constexpr int kExitLost = 1;
constexpr int kExitNoDesktop = 2;

// SIGINT and SIGTERM arrive as a readable descriptor on the main loop, so the
// program stops between two tasks rather than inside one.
class StopSignals {
 public:
  // Blocking comes before the descriptor is made, so the two signals queue for it instead of
  // taking their default action of ending the process.
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigprocmask(SIG_BLOCK, &set_, nullptr);
    fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~StopSignals() {
    if (fd_ >= 0) close(fd_);
    sigprocmask(SIG_UNBLOCK, &set_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  int fd() const { return fd_; }

 private:
  sigset_t set_{};
  int fd_ = -1;
};

std::optional<std::string> sessionProblem() {
  auto problem = x11SessionProblem(processEnvironment());
  // The reason is printed here, so callers only test whether there is one.
  if (problem) std::cerr << "brisval-nimbra: " << *problem << std::endl;
  return problem;
}

x11::X11PlatformOptions platformOptions(const X11ProgramOptions& options) {
  x11::X11PlatformOptions o;
  // When no resources folder is found, the platform gets an empty path.
  o.resources = findResourcesDirectory(processEnvironment(), options.executableDir).value_or("");
  o.program = options.executable;
  return o;
}

// The X11 desktop on `loop`; none (and one line saying why) when its display
// cannot be opened.
std::unique_ptr<x11::X11Platform> openDesktop(linux_backend::PollMainLoop& loop,
                                              const X11ProgramOptions& options) {
  auto opened = x11::X11Platform::open(loop, platformOptions(options));
  if (!opened) {
    std::cerr << "brisval-nimbra: cannot open the X11 display: " << opened.error() << std::endl;
    return nullptr;
  }
  return std::move(*opened);
}

// The reply to `status`: the status line, then the locked window.
std::string statusReply(AppModel& model) {
  const auto& pinned = model.controller().pinnedWindow();
  const auto window = pinned ? pinned->displayName() : model.text(LocalizedText{"No window locked", std::nullopt});
  return model.statusLine() + "; " + window;
}

ControlHandlers controlHandlers(AppModel& model, std::ostream& out) {
  ControlHandlers handlers;
  handlers.toggle = [&model] {
    model.controller().toggleEnabled();
    return std::string(model.controller().isEnabled() ? "on" : "off");
  };
  handlers.on = [&model] {
    model.controller().setIsEnabled(true);
    return std::string("on");
  };
  handlers.off = [&model] {
    model.controller().setIsEnabled(false);
    return std::string("off");
  };
  handlers.status = [&model] { return statusReply(model); };
  // The reply is also printed to out, so whoever watches the output sees the request arrive.
  handlers.show = [&out] {
    // There is no window to bring up yet: the request is acknowledged.
    out << "shown" << std::endl;
    return std::string("shown");
  };
  return handlers;
}

}  // namespace

int runX11Program(const X11ProgramOptions& options, std::ostream& out) {
  if (sessionProblem()) return kExitNoDesktop;
  const auto control = controlPaths(processEnvironment());
  // A second start hands over to the instance that runs.
  if (auto shown = sendControlRequest(control, "show")) {
    out << "brisval-nimbra is already running" << std::endl;
    return 0;
  }
  // Declared before the loop and the desktop, so SIGINT and SIGTERM are blocked while those are
  // set up, and the mask is restored only after both are destroyed.
  StopSignals signals;
  linux_backend::PollMainLoop loop;
  auto opened = openDesktop(loop, options);
  if (!opened) return kExitNoDesktop;
  auto& desktop = *opened;
  UnavailableUpdater updater;
  EnvironmentSystemPreferences system(processEnvironment());

  AppModelOptions modelOptions;
  modelOptions.resourcesDirectory = findResourcesDirectory(processEnvironment(), options.executableDir);
  modelOptions.controller.printLine = [&out](const std::string& line) { out << line << std::endl; };
  auto model = std::make_unique<AppModel>(desktop.platform(updater, system), std::move(modelOptions));
  // The shared controller is published right after the model exists and is cleared below before
  // the model is destroyed.
  NimbraController::setShared(model->sharedController());

  std::string shown;
  // Only backdrop-status and glass-notice changes can alter the status line, and a line equal to
  // the last one printed is skipped.
  auto statusLine = model->controller().changed.connect([&](ControllerProperty p) {
    if (p != ControllerProperty::backdropStatus && p != ControllerProperty::glassNotice) return;
    if (auto line = model->statusLine(); line != shown) {
      shown = line;
      out << "status: " << line << std::endl;
    }
  });

  int exitCode = 0;
  // Every pending signal record is read before quitting, so the descriptor does not stay readable.
  auto stop = loop.watchReadable(signals.fd(), [&] {
    signalfd_siginfo info{};
    while (read(signals.fd(), &info, sizeof info) == sizeof info) {
    }
    loop.quit();
  });
  // Only this path sets exitCode to 1; a stop signal leaves it at 0.
  desktop.onLost([&] {
    std::cerr << "brisval-nimbra: the X server went away; settings are saved." << std::endl;
    exitCode = kExitLost;
    loop.quit();
  });

  model->start();
  // A control server that fails to start is reported but not fatal; the program runs on without
  // command-line control.
  auto server = ControlServer::start(loop, control, controlHandlers(*model, out));
  if (!server) {
    std::cerr << "brisval-nimbra: no control from the command line: " << server.error().message << std::endl;
  }
  loop.run();

  // Panels and grabs go before the settings are written for the last time.
  if (server) server->reset();
  // The status connection is dropped before the model, so its lambda cannot run on a destroyed
  // model; flushAll then runs last.
  statusLine.reset();
  NimbraController::setShared(nullptr);
  model.reset();
  desktop.settings->flushAll();
  return exitCode;
}

// The options are not used here; a session problem or an unreadable display both give exit code 2,
// as in runX11Program.
int listWindows(const X11ProgramOptions&, std::ostream& out) {
  if (sessionProblem()) return kExitNoDesktop;
  // Only what the table needs: no panels, no shortcut, no settings.
  auto table = x11::windowTableOfDisplay(nullptr);
  if (!table) {
    std::cerr << "brisval-nimbra: cannot read the X11 display: " << table.error() << std::endl;
    return kExitNoDesktop;
  }
  out << *table;
  return 0;
}

}  // namespace nimbra::app

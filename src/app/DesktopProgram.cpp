#include "app/DesktopProgram.h"

#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>

#include "app/ControlClient.h"
#include "app/ControlServer.h"
#include "app/DesktopBackend.h"
#include "app/DiagnosticControls.h"
#include "app/DisplayLossGuard.h"
#include "app/EnvironmentSystemPreferences.h"
#include "app/InstanceLock.h"
#include "app/ProgramControl.h"
#include "app/ProgramUpdater.h"
#include "app/StopSignals.h"
#include "app/TimedMainLoop.h"
#include "appmodel/AppModel.h"
#include "backends/linux/AutostartLoginItems.h"
#include "backends/qt/QtMainLoop.h"
#include "model/UnicodeText.h"
#include "preferences/ResourceLocator.h"
#include "ui/ModelBinding.h"
#include "ui/ShortcutKeys.h"
#include "ui/settings/SettingsWindowManager.h"
#include "ui/tray/StatusNotifierItem.h"
#include "ui/tray/TrayShell.h"

namespace nimbra::app {

namespace {

constexpr int kExitLost = 1;
constexpr int kExitNoDesktop = 2;

DesktopOptions desktopOptions(const DesktopProgramOptions& options) {
  DesktopOptions o;
  o.resources = findResourcesDirectory(processEnvironment(), options.executableDir).value_or("");
  o.program = options.executable;
  return o;
}

// The two lines Qt prints when it is told to load no buffer integration.
QtMessageHandler qtsOwnHandler = nullptr;
void withoutBufferIntegrationNotes(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message) {
  if (context.category && std::string_view(context.category) == "qt.qpa.wayland" &&
      (message.startsWith(QLatin1String("Failed to load client buffer integration")) ||
       message.startsWith(QLatin1String("Available client buffer integrations")))) {
    return;
  }
  if (qtsOwnHandler) {
    qtsOwnHandler(type, context, message);
  } else {
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << std::endl;
  }
}

// The interface paints its windows in memory, yet on Wayland Qt would load
// the GL driver for them: some 50 MB (a software renderer where there is no
// GPU). Unless the user chose an integration, it loads none.
void withoutGlDriverOnWayland(std::string_view qtPlatform) {
  if (qtPlatform != "wayland") return;
  const QByteArray chosen = qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
  if (!chosen.isEmpty() && chosen != "none") return;
  qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
  qtsOwnHandler = qInstallMessageHandler(withoutBufferIntegrationNotes);
}

// Qt's application, on the chosen desktop whatever QT_QPA_PLATFORM says:
// the interface lives where the backdrop and the tray are.
std::unique_ptr<QApplication> makeApplication(const char* qtPlatform) {
  qputenv("QT_QPA_PLATFORM", qtPlatform);
  withoutGlDriverOnWayland(qtPlatform);
  static int argc = 1;
  static char name[] = "brisval-nimbra";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  // Qt takes the user's locale for the C library; the settings files and
  // every number the core prints keep the C notation.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("brisval-nimbra");
  QApplication::setDesktopFileName("brisval-nimbra");
  // Closing the panel's window never ends the program; it lives in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  return app;
}

// Replaces this process with a fresh start of the program; returns only when
// that fails, after saying so.
void restartProgram(const std::filesystem::path& executable,
                    const std::vector<std::string>& arguments) {
  std::string path = executable.string();
  std::vector<std::string> words = arguments;
  std::vector<char*> argv{path.data()};
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  std::cerr << "brisval-nimbra: could not start again (" << std::strerror(errno)
            << "); start it yourself to use the new version" << std::endl;
}

// An installed program takes over the login item that an earlier installed
// copy or version left switched on, so that logging in starts this one; a
// copy run from a build tree leaves the user's login item alone.
void refreshLoginItem(const std::filesystem::path& exe) {
  std::error_code ec;
  if (exe.empty() ||
      !std::filesystem::is_directory(nimbra::installedResourcesDirectory(exe.parent_path()), ec)) {
    return;
  }
  auto refreshed =
      nimbra::linux_backend::AutostartLoginItems::forCurrentUser(exe)->refreshOutdatedEntry();
  if (!refreshed) {
    std::cerr << "brisval-nimbra: the login item could not be updated: " << refreshed.error()
              << "\n";
  }
}

// Takes the instance lock. While another instance holds it (one still
// starting, or one whose socket cannot be reached), asks that one to show its
// panel for a few seconds. The exit status when this start ends here.
std::optional<int> becomeTheInstance(const ControlPaths& control,
                                     std::optional<InstanceLock>& lock, std::ostream& out) {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    auto taken = InstanceLock::acquire(control.instanceLock);
    if (taken) {
      lock.emplace(std::move(*taken));
      return std::nullopt;
    }
    if (taken.error().problem == InstanceLockProblem::failed) {
      std::cerr << "brisval-nimbra: " << taken.error().message
                << "; starting without the check for a running instance" << std::endl;
      return std::nullopt;
    }
    if (sendControlRequest(control, "show")) {
      out << "brisval-nimbra is already running" << std::endl;
      return 0;
    }
    if (std::chrono::steady_clock::now() >= end) {
      std::cerr << "brisval-nimbra: " << taken.error().message
                << ", but it does not answer; not starting a second instance" << std::endl;
      return 1;
    }
    std::this_thread::sleep_for(100ms);
  }
}

bool wantsControlReport() {
  const auto value = processEnvironment()("NIMBRA_REPORT_CONTROLS");
  return value && *value == "1";
}

}  // namespace

int runDesktopProgram(const DesktopProgramOptions& options, std::ostream& out) {
  if (auto problem = desktopUnavailable(options.desktop, processEnvironment())) {
    std::cerr << "brisval-nimbra: " << *problem << std::endl;
    return kExitNoDesktop;
  }
  const auto backend = desktopBackendFactory(options.desktop);
  if (!backend) {
    std::cerr << "brisval-nimbra: this build has no backend for " << desktopTitle(options.desktop)
              << std::endl;
    return kExitNoDesktop;
  }
  const auto control = controlPaths(processEnvironment());
  // A second start hands over to the instance that runs.
  if (auto shown = sendControlRequest(control, "show")) {
    out << "brisval-nimbra is already running" << std::endl;
    return 0;
  }
  // Never a second instance beside a running one, even one whose socket
  // cannot be reached: both would write the same settings.
  std::optional<InstanceLock> instance;
  if (auto exitStatus = becomeTheInstance(control, instance, out)) return *exitStatus;
  // Only the instance that runs: a second start that hands over to it has
  // no business with the login item.
  refreshLoginItem(options.executable);
  if (auto unreachable = backend->unreachable()) {
    std::cerr << "brisval-nimbra: " << *unreachable << std::endl;
    return kExitNoDesktop;
  }
  // A peer that goes away (the X server, a control client) shows as a
  // failed write, never as a signal that ends the program before it saves.
  std::signal(SIGPIPE, SIG_IGN);
  StopSignals signals;
  auto app = makeApplication(backend->qtPlatform);
  qt::QtMainLoop loop;
  // Measuring tools read the slowest task of the core's loop.
  const bool reporting = wantsControlReport();
  TimedMainLoop timedLoop(loop);
  MainLoop& coreLoop = reporting ? static_cast<MainLoop&>(timedLoop) : loop;
  auto opened = backend->open(coreLoop, desktopOptions(options));
  if (!opened) {
    std::cerr << "brisval-nimbra: " << opened.error() << std::endl;
    return kExitNoDesktop;
  }
  DesktopBackend& desktop = **opened;
  // "Restart Now" after an update: the program ends as on Quit, then starts
  // again from its own path, which now holds the new version.
  bool restart = false;
  ProgramUpdater updates(loop, desktop.settings(), [&restart] {
    restart = true;
    QApplication::quit();
  });
  EnvironmentSystemPreferences system(processEnvironment());

  AppModelOptions modelOptions;
  modelOptions.resourcesDirectory =
      findResourcesDirectory(processEnvironment(), options.executableDir);
  // Lines that may carry other programs' titles and names are printed
  // escaped, as every line below.
  modelOptions.controller.printLine = [&out](const std::string& line) {
    out << printableText(line) << std::endl;
  };
  modelOptions.controller.logLine = [](const std::string& line) {
    std::cerr << printableText(line) << std::endl;
  };
  const Platform platform = desktop.platform(updates.updater(), system);
  auto model = std::make_unique<AppModel>(platform, std::move(modelOptions));
  NimbraController::setShared(model->sharedController());

  std::string shown;
  std::string locked;
  auto statusLine = model->controller().changed.connect([&](ControllerProperty p) {
    const auto& pinned = model->controller().pinnedWindow();
    if (p == ControllerProperty::pinnedWindow && pinned && pinned->displayName() != locked) {
      locked = pinned->displayName();
      out << "locked: " << printableText(locked) << std::endl;
    }
    if (p != ControllerProperty::backdropStatus && p != ControllerProperty::glassNotice) return;
    if (auto line = model->statusLine(); line != shown) {
      shown = line;
      out << "status: " << printableText(line) << std::endl;
    }
  });

  QStringList keys;
  for (const auto& key : desktop.shortcutKeys()) keys << QString::fromStdString(key);
  ui::setDesktopShortcutKeys(keys);
  auto binding = std::make_unique<ui::ModelBinding>(*model);
  const bool placed = desktop.placesInterfaceWindows();
  auto shell = std::make_unique<ui::TrayShell>(
      *binding, placed ? ui::TrayShell::Placement::byDesktop : ui::TrayShell::Placement::byQt,
      desktop.statusNotifierTray() ? ui::TrayItem::Kind::statusNotifier : ui::TrayItem::Kind::qt);
  updates.attachDialogs(*binding);
  // Without a tray the desktop's own button (GNOME's top bar) opens the
  // panel below it; the tray item takes over when a tray appears.
  desktop.onProgramButton([&](int x, int y, int width, int height) {
    shell->togglePanel(QRect(x, y, width, height));
  });
  const auto offerButton = [&] { return desktop.showProgramButton(!shell->tray().trayPresent()); };
  const bool desktopButton = offerButton();
  if (auto* notifier = shell->tray().statusNotifier()) {
    QObject::connect(notifier, &ui::StatusNotifierItem::registeredChanged, shell.get(),
                     [&] { offerButton(); });
  }
  if (!shell->tray().trayPresent() && !desktopButton) {
    // Opening the panel by itself would put the program's own window in
    // front, which the lock leaves alone: the user asks for it instead.
    std::cerr
        << "brisval-nimbra: no system tray on this desktop; start brisval-nimbra again to open "
           "the panel as a window (the icon moves to a tray when one appears)"
        << std::endl;
  }
  reportPanel(*shell, out, reporting);
  shell->setTranslucent(platform.panels.capabilities().translucent);
  auto compositing = platform.workspace.subscribe(WorkspaceEvent::capabilitiesChanged, [&] {
    shell->setTranslucent(platform.panels.capabilities().translucent);
  });
  QObject::connect(shell.get(), &ui::TrayShell::panelWindowCreated, shell.get(),
                   [&](WId window, bool translucent) {
                     desktop.blurBehindInterfaceWindow(static_cast<std::uintptr_t>(window),
                                                       translucent);
                   });
  // One settings window for the life of the program; the panel closes
  // when it opens, as a menu does.
  auto settings = std::make_unique<ui::SettingsWindowManager>(
      *binding, nullptr,
      desktop.drawsWindowFrames() ? ui::SettingsWindowManager::Frame::desktop
                                  : ui::SettingsWindowManager::Frame::own);
  QObject::connect(shell.get(), &ui::TrayShell::placeRequested, shell.get(),
                   [&](const QString& title, QRect f) {
                     desktop.placeInterfaceWindow(title.toStdString(), f.x(), f.y(), f.width(),
                                                  f.height(), true);
                   });
  QObject::connect(shell.get(), &ui::TrayShell::settingsRequested, settings.get(), [&](int page) {
    shell->closePanel();
    const bool first = settings->window() == nullptr;
    settings->show(page);
    if (!placed) return;
    const QWidget& window = *settings->window();
    const auto title = window.windowTitle().toStdString();
    // Floating where Qt centred it the first time (a tiled settings window
    // would be squeezed below its smallest size); in front every time.
    if (first) {
      desktop.placeInterfaceWindow(title, window.x(), window.y(), window.width(), window.height(),
                                   false);
    }
    desktop.raiseInterfaceWindow(title);
  });
  QObject::connect(shell.get(), &ui::TrayShell::quitRequested, app.get(), &QApplication::quit);

  auto stop = loop.watchReadable(signals.fd(), [&] {
    signals.drain();
    QApplication::quit();
  });
  // Without a server there is nothing left to close, and Qt's own teardown
  // would talk to the dead connection (Qt ends the process itself when it
  // notices first; the guard below saves then): save and end at once.
  desktop.onLost([&] {
    desktop.settings().flushAll();
    std::cerr << "brisval-nimbra: " << desktop.connectionName() << " went away; settings are saved."
              << std::endl;
    std::_Exit(kExitLost);
  });
  // Logging out: the session manager asks to save before it ends the program.
  QObject::connect(app.get(), &QGuiApplication::commitDataRequest, app.get(),
                   [&](QSessionManager&) { desktop.settings().flushAll(); });
  DisplayLossGuard guard([&] { desktop.settings().flushAll(); });

  // The controller and the updater start on a later turn, once the tray is there.
  loop.post([&] { model->start(); });
  auto handlers = controlHandlers(*model, *shell);
  if (reporting) {
    addDiagnosticControls(handlers, *model, timedLoop);
    // What "Restart Now" after an update does, for the tests.
    handlers.diagnostics["restart"] = [&restart](const std::string&) {
      restart = true;
      QApplication::quit();
      return std::string("restarting");
    };
    handlers.diagnostics["desktop-requests"] = [&desktop](const std::string&) {
      return desktop.requestCounts();
    };
    handlers.diagnostics["cutout"] = [&desktop](const std::string&) {
      const auto report = desktop.cutoutReport();
      return report.empty() ? std::string("cutout unknown") : report;
    };
  }
  auto server = ControlServer::start(coreLoop, control, std::move(handlers));
  if (!server) {
    std::cerr << "brisval-nimbra: no control from the command line: " << server.error().message
              << std::endl;
  } else if (!(*server)->notice().empty()) {
    std::cerr << "brisval-nimbra: " << (*server)->notice() << std::endl;
  }
  QApplication::exec();

  // The panel, the backdrop panels and grabs go before the settings are
  // written for the last time.
  if (server) server->reset();
  stop.cancel();
  compositing.reset();
  settings.reset();
  updates.detachDialogs();
  shell.reset();
  binding.reset();
  statusLine.reset();
  NimbraController::setShared(nullptr);
  model.reset();
  desktop.settings().flushAll();
  instance.reset();
  if (restart) restartProgram(options.executable, options.arguments);
  return 0;
}

}  // namespace nimbra::app

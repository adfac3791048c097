/*
 * Adapts a SwayPlatform to the DesktopBackend interface and registers it as a factory for Qt's
 * "wayland" platform. Most calls forward to the platform. Interface windows are placed and raised
 * through a SwayInterfaceWindows bound to the platform's IPC connection, its loop and this
 * process's id. swayUnreachable probes the socket named in the environment before openSway builds
 * the full platform.
 */
#include "app/SwayDesktopBackend.h"

#include <unistd.h>

#include "BuildSettings.h"
#include "backends/sway/SwayInterfaceWindows.h"
#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayPlatform.h"

namespace nimbra::app {

namespace {

class SwayDesktopBackend final : public DesktopBackend {
 public:
  // windows_ is declared after desktop_, so it is initialised once desktop_ owns the platform and
  // can dereference it. Swapping the two members would hand it a moved-from pointer.
  explicit SwayDesktopBackend(std::unique_ptr<sway::SwayPlatform> desktop)
      : desktop_(std::move(desktop)), windows_(*desktop_->ipc, desktop_->loop, ::getpid()) {}

  Platform platform(Updater& updater, SystemPreferences& system) override {
    return desktop_->platform(updater, system);
  }
  SettingsDomains& settings() override { return *desktop_->settings; }
  void onLost(std::function<void()> callback) override { desktop_->onLost(std::move(callback)); }
  std::string_view connectionName() const override { return "sway"; }
  // sway draws no blur.
  void blurBehindInterfaceWindow(std::uintptr_t, bool) override {}
  // Counts get-tree requests sent over IPC, e.g. "window-list-reads 12", so measuring tools can
  // see how often the window list is read.
  std::string requestCounts() const override {
    return "window-list-reads " +
           std::to_string(desktop_->ipc->requestsSent(sway::message::getTree));
  }
  std::string cutoutReport() const override {
    return wayland::describeLastCutout(desktop_->panels->statistics());
  }

  bool placesInterfaceWindows() const override { return true; }
  void placeInterfaceWindow(const std::string& title, int x, int y, int width, int height,
                            bool frameless) override {
    // The integer pixels become a Rect of doubles, and width and height are passed on, not only
    // the position.
    windows_.place(title, Rect{double(x), double(y), double(width), double(height)}, frameless);
  }
  void raiseInterfaceWindow(const std::string& title) override { windows_.raise(title); }

 private:
  std::unique_ptr<sway::SwayPlatform> desktop_;
  sway::SwayInterfaceWindows windows_;
};

std::optional<std::string> swayUnreachable() {
  const auto path = sway::socketPathFromEnvironment();
  if (!path) return std::string("no sway session here (SWAYSOCK is not set)");
  // Only whether the socket opens matters; the probe connection is not kept.
  auto ipc = sway::SwayIpc::open(*path);
  if (!ipc) return ipc.error();
  return std::nullopt;
}

std::expected<std::unique_ptr<DesktopBackend>, std::string> openSway(MainLoop& loop,
                                                                     const DesktopOptions& options) {
  sway::SwayPlatformOptions o;
  // An unset SWAYSOCK becomes an empty socket path here, and SwayPlatform::open reports the
  // failure.
  o.socket = sway::socketPathFromEnvironment().value_or("");
  o.resources = options.resources;
  o.program = options.program;
  o.identifier = std::string(build::identifier);
  auto opened = sway::SwayPlatform::open(loop, o);
  if (!opened) return std::unexpected("cannot open the sway session: " + opened.error());
  return std::make_unique<SwayDesktopBackend>(std::move(*opened));
}

}  // namespace

DesktopBackendFactory swayDesktopBackend() {
  return DesktopBackendFactory{"wayland", swayUnreachable, openSway};
}

}  // namespace nimbra::app

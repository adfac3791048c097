#include "app/SwayDesktopBackend.h"

#include "BuildSettings.h"
#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayPlatform.h"

namespace nimbra::app {

namespace {

class SwayDesktopBackend final : public DesktopBackend {
 public:
  explicit SwayDesktopBackend(std::unique_ptr<sway::SwayPlatform> desktop)
      : desktop_(std::move(desktop)) {}

  Platform platform(Updater& updater, SystemPreferences& system) override {
    return desktop_->platform(updater, system);
  }
  SettingsDomains& settings() override { return *desktop_->settings; }
  void onLost(std::function<void()> callback) override { desktop_->onLost(std::move(callback)); }
  std::string_view connectionName() const override { return "sway"; }
  // sway draws no blur.
  void blurBehindInterfaceWindow(std::uintptr_t, bool) override {}
  std::string requestCounts() const override {
    return "window-list-reads " +
           std::to_string(desktop_->ipc->requestsSent(sway::message::getTree));
  }

 private:
  std::unique_ptr<sway::SwayPlatform> desktop_;
};

std::optional<std::string> swayUnreachable() {
  const auto path = sway::socketPathFromEnvironment();
  if (!path) return std::string("no sway session here (SWAYSOCK is not set)");
  auto ipc = sway::SwayIpc::open(*path);
  if (!ipc) return ipc.error();
  return std::nullopt;
}

std::expected<std::unique_ptr<DesktopBackend>, std::string> openSway(MainLoop& loop,
                                                                     const DesktopOptions& options) {
  sway::SwayPlatformOptions o;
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
  return DesktopBackendFactory{"offscreen", swayUnreachable, openSway};
}

}  // namespace nimbra::app

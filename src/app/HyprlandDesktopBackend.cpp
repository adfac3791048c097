/*
 * Builds the Hyprland backend factory from a reachability check and an opener, and both take the
 * socket folder from the environment. The backend forwards to a HyprlandPlatform and answers the
 * desktop-requests and cutout diagnostics from its IPC counters and panel statistics.
 */
#include "app/HyprlandDesktopBackend.h"

#include "BuildSettings.h"
#include "backends/hyprland/HyprlandIpc.h"
#include "backends/hyprland/HyprlandPlatform.h"

namespace nimbra::app {

namespace {

class HyprlandDesktopBackend final : public DesktopBackend {
 public:
  explicit HyprlandDesktopBackend(std::unique_ptr<hyprland::HyprlandPlatform> desktop)
      : desktop_(std::move(desktop)) {}

  Platform platform(Updater& updater, SystemPreferences& system) override {
    return desktop_->platform(updater, system);
  }
  SettingsDomains& settings() override { return *desktop_->settings; }
  void onLost(std::function<void()> callback) override { desktop_->onLost(std::move(callback)); }
  std::string_view connectionName() const override { return "Hyprland"; }
  // The interface's windows are offscreen here.
  void blurBehindInterfaceWindow(std::uintptr_t, bool) override {}
  std::string requestCounts() const override {
    // Counts only the "clients" requests sent over the IPC socket so far.
    return "window-list-reads " + std::to_string(desktop_->ipc->requestsSent("clients"));
  }
  std::string cutoutReport() const override {
    return wayland::describeLastCutout(desktop_->panels->statistics());
  }

 private:
  std::unique_ptr<hyprland::HyprlandPlatform> desktop_;
};

std::optional<std::string> hyprlandUnreachable() {
  const auto folder = hyprland::socketFolderFromEnvironment();
  if (!folder) return std::string("no Hyprland session here (HYPRLAND_INSTANCE_SIGNATURE is not set)");
  // The IPC is opened only to prove it can be; it is closed again when the check returns.
  auto ipc = hyprland::HyprlandIpc::open(*folder);
  if (!ipc) return ipc.error();
  return std::nullopt;
}

std::expected<std::unique_ptr<DesktopBackend>, std::string> openHyprland(
    MainLoop& loop, const DesktopOptions& options) {
  hyprland::HyprlandPlatformOptions o;
  // An unset signature leaves the folder empty here; hyprlandUnreachable reports that case with
  // its own message.
  o.folder = hyprland::socketFolderFromEnvironment().value_or("");
  o.resources = options.resources;
  o.program = options.program;
  o.identifier = std::string(build::identifier);
  auto opened = hyprland::HyprlandPlatform::open(loop, o);
  if (!opened) return std::unexpected("cannot open the Hyprland session: " + opened.error());
  return std::make_unique<HyprlandDesktopBackend>(std::move(*opened));
}

}  // namespace

DesktopBackendFactory hyprlandDesktopBackend() {
  return DesktopBackendFactory{"offscreen", hyprlandUnreachable, openHyprland};
}

}  // namespace nimbra::app

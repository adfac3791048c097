#include "app/KWinDesktopBackend.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "BuildSettings.h"
#include "backends/kwin/KWinPlatform.h"

namespace nimbra::app {

namespace {

class KWinDesktopBackend final : public DesktopBackend {
 public:
  explicit KWinDesktopBackend(std::unique_ptr<kwin::KWinPlatform> desktop) : desktop_(std::move(desktop)) {}

  Platform platform(Updater& updater, SystemPreferences& system) override {
    return desktop_->platform(updater, system);
  }
  SettingsDomains& settings() override { return *desktop_->settings; }
  void onLost(std::function<void()> callback) override { desktop_->onLost(std::move(callback)); }
  std::string_view connectionName() const override { return "KWin"; }
  // Not asked of KWin yet: the interface's windows are drawn without blur.
  void blurBehindInterfaceWindow(std::uintptr_t, bool) override {}
  std::string cutoutReport() const override {
    return wayland::describeLastCutout(desktop_->panels->statistics());
  }

  // Qt on Wayland cannot place its windows; our script in KWin does, and
  // the tray is reached as our own StatusNotifierItem.
  bool placesInterfaceWindows() const override { return true; }
  void placeInterfaceWindow(const std::string& title, int x, int y, int /*width*/, int /*height*/,
                            bool frameless) override {
    send({{"op", "place"}, {"title", title}, {"x", x}, {"y", y}, {"frameless", frameless}});
  }
  void raiseInterfaceWindow(const std::string& title) override { send({{"op", "raise"}, {"title", title}}); }

 private:
  // The script finds the window among this process's by its title.
  void send(nlohmann::json command) {
    command["pid"] = static_cast<int>(::getpid());
    desktop_->bridge->send(command.dump());
  }

  std::unique_ptr<kwin::KWinPlatform> desktop_;
};

std::optional<std::string> kwinUnreachable() {
  if (auto problem = desktopUnavailable(DesktopKind::kwin, processEnvironment())) return problem;
  return std::nullopt;
}

std::expected<std::unique_ptr<DesktopBackend>, std::string> openKWin(MainLoop& loop,
                                                                     const DesktopOptions& options) {
  kwin::KWinPlatformOptions o;
  o.resources = options.resources;
  o.program = options.program;
  o.identifier = std::string(build::identifier);
  o.runtimeFolder = kwin::runtimeFolderFromEnvironment();
  // Tests try the way older KWin versions keep the backdrop in place.
  o.useConstrain = processEnvironment()("NIMBRA_KWIN_WITHOUT_CONSTRAIN").value_or("") != "1";
  auto opened = kwin::KWinPlatform::open(loop, o);
  if (!opened) return std::unexpected("cannot open the KWin session: " + opened.error());
  return std::make_unique<KWinDesktopBackend>(std::move(*opened));
}

}  // namespace

DesktopBackendFactory kwinDesktopBackend() {
  return DesktopBackendFactory{"wayland", kwinUnreachable, openKWin};
}

}  // namespace nimbra::app

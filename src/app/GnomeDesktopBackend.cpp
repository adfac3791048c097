#include "app/GnomeDesktopBackend.h"

#include <iostream>

#include "BuildSettings.h"
#include "backends/gnome/GnomeExtensionCheck.h"
#include "backends/gnome/GnomePlatform.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::app {

namespace {

class GnomeDesktopBackend final : public DesktopBackend {
 public:
  explicit GnomeDesktopBackend(std::unique_ptr<gnome::GnomePlatform> desktop) : desktop_(std::move(desktop)) {}

  Platform platform(Updater& updater, SystemPreferences& system) override {
    return desktop_->platform(updater, system);
  }
  SettingsDomains& settings() override { return *desktop_->settings; }
  void onLost(std::function<void()> callback) override { desktop_->onLost(std::move(callback)); }
  std::string_view connectionName() const override { return "GNOME Shell (or its extension)"; }
  // The interface's windows are not shown on GNOME yet.
  void blurBehindInterfaceWindow(std::uintptr_t, bool) override {}

 private:
  std::unique_ptr<gnome::GnomePlatform> desktop_;
};

// The extension's state, switching it on when it is only switched off (the
// user installed the program and has not enabled it yet); none when it runs.
std::optional<std::string> gnomeUnreachable() {
  linux_backend::PollMainLoop loop;
  auto bus = dbus::Connection::openSession(loop);
  if (!bus) return "no session bus here (" + bus.error().describe() + "): start it from a GNOME session.";
  const std::string uuid = gnome::kExtensionUuid;
  auto state = gnome::queryExtension(**bus, uuid);
  if (!state) return std::string("GNOME Shell does not answer on the session bus: start it from a GNOME session.");
  if (*state == gnome::ExtensionState::disabled && gnome::enableExtension(**bus, uuid)) {
    std::cerr << "brisval-nimbra: switched on its GNOME Shell extension (" << uuid << ")" << std::endl;
    state = gnome::queryExtension(**bus, uuid);
  }
  if (!state || *state == gnome::ExtensionState::active) return std::nullopt;
  return gnome::extensionAdvice(*state, uuid);
}

std::expected<std::unique_ptr<DesktopBackend>, std::string> openGnome(MainLoop& loop,
                                                                      const DesktopOptions& options) {
  gnome::GnomePlatformOptions o;
  o.program = options.program;
  o.identifier = std::string(build::identifier);
  auto opened = gnome::GnomePlatform::open(loop, o);
  if (!opened) return std::unexpected("cannot open the GNOME session: " + opened.error());
  return std::make_unique<GnomeDesktopBackend>(std::move(*opened));
}

}  // namespace

DesktopBackendFactory gnomeDesktopBackend() {
  return DesktopBackendFactory{"offscreen", gnomeUnreachable, openGnome};
}

}  // namespace nimbra::app

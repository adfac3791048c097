/*
 * Builds the GNOME backend factory from a check and an opener. The check opens its own poll loop
 * and session bus connection, asks the shell for the extension's state, and enables a disabled
 * extension once before asking again. The opener wraps a GnomePlatform in a DesktopBackend. That
 * backend forwards the platform, settings and loss callbacks to the GnomePlatform, and sends
 * window placement, raising and the panel button through its client, naming windows by title.
 */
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
  // The shell blurs only what its extension draws.
  void blurBehindInterfaceWindow(std::uintptr_t, bool) override {}

  bool placesInterfaceWindows() const override { return true; }
  // Mutter draws no title bars for Wayland clients.
  bool drawsWindowFrames() const override { return false; }
  // The shell keeps the frame inside the work area itself.
  void placeInterfaceWindow(const std::string& title, int x, int y, int /*width*/, int /*height*/,
                            bool frameless) override {
    desktop_->client->placeWindow(title, x, y, frameless);
  }
  void raiseInterfaceWindow(const std::string& title) override { desktop_->client->raiseWindow(title); }

  // Always reports true; the shell's reply to the request is not checked here.
  bool showProgramButton(bool visible) override {
    desktop_->client->setPanelButton(visible);
    return true;
  }
  void onProgramButton(std::function<void(int, int, int, int)> clicked) override {
    // The connection is kept in buttonClicked_ for as long as the backend lives. Each field of the
    // shell's Rect is narrowed to int before the callback gets it.
    buttonClicked_ = desktop_->client->panelRequested.connect([clicked = std::move(clicked)](Rect r) {
      clicked(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
              static_cast<int>(r.height));
    });
  }

 private:
  std::unique_ptr<gnome::GnomePlatform> desktop_;
  Connection buttonClicked_;
};

// The extension's state, switching it on when it is only switched off (the
// user installed the program and has not enabled it yet); none when it runs.
std::optional<std::string> gnomeUnreachable() {
  linux_backend::PollMainLoop loop;
  auto bus = dbus::Connection::openSession(loop);
  if (!bus) return "no session bus here (" + bus.error().describe() + "): start it from a GNOME session.";
  const std::string uuid = gnome::kExtensionUuid;
  auto state = gnome::queryExtension(**bus, uuid);
  if (!state) {
    return "GNOME Shell does not answer on the session bus (" + state.error() +
           "): start it from a GNOME session.";
  }
  // Only a disabled extension is switched on, and only once. If enabling fails, the state stays
  // disabled and falls through to the advice below.
  if (*state == gnome::ExtensionState::disabled && gnome::enableExtension(**bus, uuid)) {
    std::cerr << "brisval-nimbra: switched on its GNOME Shell extension (" << uuid << ")" << std::endl;
    state = gnome::queryExtension(**bus, uuid);
  }
  // A failed second query counts as reachable, because the first query already answered.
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
  return DesktopBackendFactory{"wayland", gnomeUnreachable, openGnome};
}

}  // namespace nimbra::app

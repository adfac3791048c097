/*
 * Adapts an X11Platform to DesktopBackend and registers it for Qt's "xcb" platform. Its probe
 * connects to the display and disconnects at once. It adds no window placement of its own. Its one
 * addition over plain forwarding is setting blur hints on interface windows through the platform's
 * XCB connection.
 */
#include "app/X11DesktopBackend.h"

#include <xcb/xcb.h>

#include "backends/x11/BlurHints.h"
#include "backends/x11/X11Platform.h"

namespace nimbra::app {

namespace {

class X11DesktopBackend final : public DesktopBackend {
 public:
  explicit X11DesktopBackend(std::unique_ptr<x11::X11Platform> desktop)
      : desktop_(std::move(desktop)) {}

  Platform platform(Updater& updater, SystemPreferences& system) override {
    return desktop_->platform(updater, system);
  }
  SettingsDomains& settings() override { return *desktop_->settings; }
  void onLost(std::function<void()> callback) override { desktop_->onLost(std::move(callback)); }
  std::string_view connectionName() const override { return "the X server"; }
  void blurBehindInterfaceWindow(std::uintptr_t window, bool translucent) override {
    // The window id arrives as uintptr_t and is narrowed to an xcb window id; translucent passes
    // on to the hints unchanged.
    x11::setBlurHints(*desktop_->connection, static_cast<xcb_window_t>(window), translucent);
  }

 private:
  std::unique_ptr<x11::X11Platform> desktop_;
};

// Whether the display in DISPLAY answers.
std::optional<std::string> displayUnreachable() {
  // xcb_connect returns a connection object even on failure, with the error recorded in it. It is
  // therefore checked with xcb_connection_has_error and disconnected either way.
  xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
  const int error = xcb_connection_has_error(probe);
  xcb_disconnect(probe);
  if (error != 0) return std::string("cannot open the X11 display in DISPLAY");
  return std::nullopt;
}

std::expected<std::unique_ptr<DesktopBackend>, std::string> openX11(MainLoop& loop,
                                                                    const DesktopOptions& options) {
  x11::X11PlatformOptions o;
  o.resources = options.resources;
  o.program = options.program;
  auto opened = x11::X11Platform::open(loop, o);
  // The platform's own reason follows a prefix naming the X11 display.
  if (!opened) return std::unexpected("cannot open the X11 display: " + opened.error());
  return std::make_unique<X11DesktopBackend>(std::move(*opened));
}

}  // namespace

DesktopBackendFactory x11DesktopBackend() {
  return DesktopBackendFactory{"xcb", displayUnreachable, openX11};
}

}  // namespace nimbra::app

/*
 * Builds every X11 service on one connection and hands them out together. open() creates them in
 * dependency order: connection, window server, workspace, accessibility, hotkeys, panels, then
 * settings and login items. The destructor explicitly releases the services that use the
 * connection before any member is destroyed.
 */
#include "backends/x11/X11Platform.h"

#include "backends/x11/ScreenSpace.h"

namespace nimbra::x11 {

std::expected<std::unique_ptr<X11Platform>, std::string> X11Platform::open(
    MainLoop& loop, X11PlatformOptions options) {
  // A failed open returns the connection's error text and builds nothing else.
  auto conn = X11Connection::open(options.display);
  if (!conn) return std::unexpected(conn.error());
  std::unique_ptr<X11Platform> p(new X11Platform(loop));
  p->connection = std::move(*conn);
  p->connection->attach(loop);
  p->windows = std::make_unique<X11WindowServer>(*p->connection);
  p->workspace = std::make_unique<X11Workspace>(*p->connection, *p->windows, loop);
  p->accessibility = std::make_unique<X11Accessibility>(*p->connection, *p->windows, *p->workspace);
  p->hotkeys = std::make_unique<X11Hotkeys>(*p->connection);
  X11WindowServer* windows = p->windows.get();
  // The converter reads primaryMonitor() on every call, so each new panel follows the current
  // primary monitor.
  p->panels = std::make_unique<X11PanelHost>(
      *p->connection, loop, options.resources,
      [windows](const Rect& r) { return fromScreenSpace(r, windows->primaryMonitor()); });
  X11Workspace* workspace = p->workspace.get();
  p->panels->onCapabilitiesChanged(
      [workspace] { workspace->announce(WorkspaceEvent::capabilitiesChanged); });
  p->settings = linux_backend::JsonSettingsDomains::forCurrentUser(loop);
  p->loginItems = linux_backend::AutostartLoginItems::forCurrentUser(options.program);
  return p;
}

X11Platform::~X11Platform() {
  // Panels and grabs go while the connection still stands.
  panels.reset();
  hotkeys.reset();
  accessibility.reset();
  workspace.reset();
  windows.reset();
}

Platform X11Platform::platform(Updater& updater, SystemPreferences& system) {
  return Platform{loop,     queues,      *windows,  *panels, *workspace, *accessibility,
                  *hotkeys, *loginItems, *settings, updater, system};
}

}  // namespace nimbra::x11

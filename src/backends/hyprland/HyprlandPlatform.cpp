/*
 * Builds the Hyprland platform in dependency order. The request socket and Wayland display are
 * checked first, then the compositor, the snapshot cache and the services that read through it.
 * Next comes the event socket, whose handler feeds the cache, hotkeys and workspace, and last the
 * outputs, panels, settings and login items. Both the event socket and the Wayland connection
 * report loss through lost(), which passes it on at most once.
 */
#include "backends/hyprland/HyprlandPlatform.h"

namespace nimbra::hyprland {

std::expected<std::unique_ptr<HyprlandPlatform>, std::string> HyprlandPlatform::open(
    MainLoop& loop, HyprlandPlatformOptions options) {
  auto ipc = HyprlandIpc::open(options.folder);
  if (!ipc) return std::unexpected(ipc.error());
  auto conn = wayland::WaylandConnection::open();
  if (!conn) return std::unexpected(conn.error());
  // Any failure after this returns early, and the partly built platform is destroyed with it.
  std::unique_ptr<HyprlandPlatform> p(new HyprlandPlatform(loop));
  p->ipc = std::move(*ipc);
  p->compositor = std::make_unique<HyprlandCompositor>(*p->ipc);
  p->snapshots = std::make_unique<wayland::SnapshotCache>(
      *p->compositor, [&loop] { return loop.now(); }, wayland::kSnapshotFreshFor);
  p->windows = std::make_unique<wayland::CompositorWindowServer>(*p->snapshots);
  p->workspace =
      std::make_unique<wayland::CompositorWorkspace>(*p->snapshots, loop, options.identifier);
  p->accessibility = std::make_unique<wayland::CompositorAccessibility>(*p->snapshots);
  p->hotkeys = std::make_unique<HyprlandHotkeys>(*p->compositor, options.program.string());
  HyprlandPlatform* raw = p.get();
  auto events = HyprlandEvents::open(
      options.folder, loop,
      [raw](const Event& e) {
        // The cache is dropped first so the announcements made in routeEvent read Hyprland's state
        // after the event.
        raw->snapshots->invalidate();
        raw->hotkeys->handleEvent(e);
        routeEvent(e, *raw->workspace);
      },
      [raw] { raw->lost(); });
  if (!events) return std::unexpected(events.error());
  p->events = std::move(*events);
  p->wayland = std::move(*conn);
  p->wayland->attach(loop);
  p->wayland->onLost([raw](const std::string&) { raw->lost(); });
  p->outputs = std::make_unique<wayland::WaylandOutputs>(*p->wayland, loop);
  p->outputsChanged_ = p->outputs->onChanged(
      [raw] { raw->workspace->announce(WorkspaceEvent::screensChanged); });
  p->panels = std::make_unique<wayland::WaylandPanelHost>(*p->wayland, *p->outputs, loop,
                                                          options.resources);
  p->panels->onCapabilitiesChanged(
      [raw] { raw->workspace->announce(WorkspaceEvent::capabilitiesChanged); });
  p->settings = linux_backend::JsonSettingsDomains::forCurrentUser(loop);
  p->loginItems = linux_backend::AutostartLoginItems::forCurrentUser(options.program);
  return p;
}

HyprlandPlatform::~HyprlandPlatform() {
  // The panels go before the outputs and the connection they draw on.
  panels.reset();
  outputsChanged_.reset();
  outputs.reset();
  // The event socket goes before the hotkeys and workspace its handler calls into.
  events.reset();
  // The hotkeys go while the compositor and ipc remain, so their destructor can still send the
  // unbind requests.
  hotkeys.reset();
}

Platform HyprlandPlatform::platform(Updater& updater, SystemPreferences& system) {
  return Platform{loop,     queues,      *windows,  *panels, *workspace, *accessibility,
                  *hotkeys, *loginItems, *settings, updater, system};
}

void HyprlandPlatform::onLost(std::function<void()> callback) { onLost_ = std::move(callback); }

void HyprlandPlatform::lost() {
  // Either source may report; only the first reaches the callback.
  if (lostOnce_) return;
  lostOnce_ = true;
  if (onLost_) onLost_();
}

}  // namespace nimbra::hyprland

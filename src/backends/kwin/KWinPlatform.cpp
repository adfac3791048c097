/*
 * Builds the KWin desktop backend and wires its parts together. open() connects to Wayland first,
 * then builds the window server, whose layout reads the primary output. It opens the bridge, seeds
 * the window server from the first report, and creates the workspace, accessibility, hotkey, panel
 * and stacker services over it. Callbacks capture the raw pointer, so they rely on the members
 * living as long as the object. The destructor tears the members down in a fixed order.
 */
#include "backends/kwin/KWinPlatform.h"

#include <nlohmann/json.hpp>

namespace nimbra::kwin {

std::expected<std::unique_ptr<KWinPlatform>, std::string> KWinPlatform::open(MainLoop& loop,
                                                                             KWinPlatformOptions options) {
  auto conn = wayland::WaylandConnection::open();
  if (!conn) return std::unexpected(conn.error());
  std::unique_ptr<KWinPlatform> p(new KWinPlatform(loop));
  KWinPlatform* raw = p.get();
  p->wayland = std::move(*conn);
  p->wayland->attach(loop);
  p->wayland->onLost([raw](const std::string&) { raw->lost(); });
  p->outputs = std::make_unique<wayland::WaylandOutputs>(*p->wayland, loop);
  p->windows = std::make_unique<KWinWindowServer>(KWinWindowServer::Layout{
      [raw] {
        const auto outputs = raw->outputs->geometries();
        const auto primary = wayland::primaryOutput(outputs);
        // Without a primary output the layout origin is 0,0.
        return primary ? Point{outputs[*primary].logical.x, outputs[*primary].logical.y} : Point{};
      },
      [raw] { return raw->outputs->screens(); }});

  KWinBridgeOptions b;
  b.identifier = options.identifier;
  b.scriptTemplate = options.resources / "kwin" / "NimbraBridge.js";
  b.runtimeFolder = options.runtimeFolder;
  b.useConstrain = options.useConstrain;
  auto bridge = KWinBridge::open(loop, b);
  if (!bridge) return std::unexpected(bridge.error());
  p->bridge = std::move(*bridge);
  // The bridge only opens once a first report has arrived, so latest() holds a value here.
  p->windows->update(*p->bridge->latest());
  p->workspace = std::make_unique<KWinWorkspace>(
      *p->windows, loop,
      [raw](const std::string& id) { raw->bridge->send(nlohmann::json{{"op", "activate"}, {"id", id}}.dump()); },
      options.identifier, ApplicationFolders::fromEnvironment());
  p->accessibility = std::make_unique<KWinAccessibility>(*p->windows, *p->workspace);
  // The hotkey counts as registered while the last report says the script holds the shortcut.
  p->hotkeys = std::make_unique<KWinHotkeys>([raw] { return raw->windows->view().shortcut; });
  p->bridge->onReport([raw](const KWinSnapshot& snapshot) {
    // The window list is updated before the workspace handles the report, so its events see the
    // new windows.
    raw->windows->update(snapshot);
    raw->workspace->handleReport(snapshot);
  });
  p->bridge->onShortcut([raw] { raw->hotkeys->pressed(); });
  p->bridge->onLost([raw] { raw->lost(); });

  p->outputsChanged_ = p->outputs->onChanged([raw] { raw->workspace->announce(WorkspaceEvent::screensChanged); });
  p->panels = std::make_unique<wayland::WaylandPanelHost>(*p->wayland, *p->outputs, loop, options.resources);
  p->stacker = std::make_unique<KWinPanelStacker>(
      [raw](std::string command) { raw->bridge->send(std::move(command)); }, *p->windows, p->workspace->ownProcessID());
  p->panels->setStacker(p->stacker.get());
  p->panels->onCapabilitiesChanged([raw] { raw->workspace->announce(WorkspaceEvent::capabilitiesChanged); });
  p->settings = linux_backend::JsonSettingsDomains::forCurrentUser(loop);
  p->loginItems = linux_backend::AutostartLoginItems::forCurrentUser(options.program);
  return p;
}

KWinPlatform::~KWinPlatform() {
  // The panels go before the outputs and the connection they draw on; the
  // script is unloaded before the services it reports to. Panels the core
  // still holds stop asking for a stacker that is going.
  if (panels) panels->setStacker(nullptr);
  panels.reset();
  outputsChanged_.reset();
  bridge.reset();
  outputs.reset();
}

Platform KWinPlatform::platform(Updater& updater, SystemPreferences& system) {
  return Platform{loop,     queues,      *windows,  *panels, *workspace, *accessibility,
                  *hotkeys, *loginItems, *settings, updater, system};
}

void KWinPlatform::lost() {
  if (lostOnce_) return;
  lostOnce_ = true;
  // Wayland and bridge losses both reach here, and onLost_ runs only once.
  if (onLost_) onLost_();
}

}  // namespace nimbra::kwin

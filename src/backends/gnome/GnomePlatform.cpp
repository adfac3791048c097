/*
 * Builds the GNOME platform in a fixed order. The session bus comes first, then the shell client,
 * then the shared window cache seeded from the client, then the services that read that cache or
 * talk through the client. Afterwards, each change report from the client refreshes the cache
 * before the workspace is told. Bus loss and shell release both end in a single lost() call.
 */
#include "backends/gnome/GnomePlatform.h"

namespace nimbra::gnome {

std::expected<std::unique_ptr<GnomePlatform>, std::string> GnomePlatform::open(MainLoop& loop,
                                                                               GnomePlatformOptions options) {
  auto bus = dbus::Connection::openSession(loop);
  if (!bus) return std::unexpected("no session bus: " + bus.error().describe());
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<GnomePlatform> p(new GnomePlatform(loop));
  p->bus = std::move(*bus);
  auto client = GnomeShellClient::open(*p->bus);
  if (!client) return std::unexpected(client.error());
  p->client = std::move(*client);
  p->cache.set(ShellSnapshot{p->client->windows(), p->client->monitors()});
  p->panels = std::make_unique<GnomePanelHost>(*p->client, p->cache, loop);
  p->windows = std::make_unique<GnomeWindowServer>(p->cache, *p->panels);
  p->workspace = std::make_unique<GnomeWorkspace>(*p->client, p->cache, options.identifier,
                                                  ApplicationSources{"/proc", dataDirsFromEnvironment()});
  p->accessibility = std::make_unique<GnomeAccessibility>(*p->client, p->cache, loop);
  p->hotkeys = std::make_unique<GnomeHotkeys>(*p->client);
  p->settings = linux_backend::JsonSettingsDomains::forCurrentUser(loop);
  p->loginItems = linux_backend::AutostartLoginItems::forCurrentUser(options.program);
  GnomePlatform* raw = p.get();
  // The handlers hold a raw pointer; changed_ and released_ are dropped in the destructor before
  // the client goes.
  p->changed_ = p->client->changed.connect([raw](std::uint32_t what) { raw->report(what); });
  p->released_ = p->client->released.connect([raw] { raw->lost(); });
  p->bus->onLost([raw] { raw->lost(); });
  return p;
}

GnomePlatform::~GnomePlatform() {
  // The panels hide the backdrop while the client and the bus still exist.
  windows.reset();
  panels.reset();
  hotkeys.reset();
  changed_.reset();
  released_.reset();
}

void GnomePlatform::report(std::uint32_t what) {
  // Monitors cost a bus round trip, so they are fetched only when the flags say they changed;
  // otherwise the previous snapshot's monitors are reused.
  auto monitors = (what & kMonitorsChanged) ? client->monitors() : cache.get()->monitors;
  cache.set(ShellSnapshot{client->windows(), std::move(monitors)});
  workspace->handleChange(what);
}

Platform GnomePlatform::platform(Updater& updater, SystemPreferences& system) {
  return Platform{loop,     queues,      *windows,  *panels, *workspace, *accessibility,
                  *hotkeys, *loginItems, *settings, updater, system};
}

void GnomePlatform::onLost(std::function<void()> callback) { onLost_ = std::move(callback); }

void GnomePlatform::lost() {
  // Bus loss and shell release can both arrive, and only the first one reaches the callback.
  if (lostOnce_) return;
  lostOnce_ = true;
  if (onLost_) onLost_();
}

}  // namespace nimbra::gnome

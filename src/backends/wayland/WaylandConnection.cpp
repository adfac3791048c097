/*
 * Owns the libwayland-client connection. open() connects, binds globals through onGlobal and
 * checks the required ones; onGlobalRemove and onCapabilities keep Globals and the blur route
 * current. Output globals are only recorded and forwarded to the listener. Once attach() gives it
 * a main loop, dispatch() and flush() run the event cycle; any failure goes through fail(), which
 * marks the connection lost and posts one loss report. blurChanged() and fail() post only when a
 * loop is attached; before that, fail() records the loss and attach() reports it.
 */
#include "backends/wayland/WaylandConnection.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "blur-client-protocol.h"
#include "ext-background-effect-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
// The generated glue names an argument "namespace", a C++ keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace nimbra::wayland {
namespace {

// A client that does not answer pings is marked unresponsive.
void onPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
// The listener gets no user data; onPing needs only the proxy it is called for.
const xdg_wm_base_listener kWmBaseListener = {onPing};

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  // Binds at the lower of the offered and wanted versions, so a newer compositor is used at the
  // version this code knows.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

std::expected<std::unique_ptr<WaylandConnection>, std::string> WaylandConnection::open(
    const char* name) {
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<WaylandConnection> conn(new WaylandConnection());
  conn->display_ = wl_display_connect(name);
  if (!conn->display_) {
    // The message names the display that was asked for, else $WAYLAND_DISPLAY, else wayland-0.
    const char* shown = name ? name : std::getenv("WAYLAND_DISPLAY");
    return std::unexpected("cannot connect to the Wayland display '" +
                           std::string(shown ? shown : "wayland-0") + "': " + std::strerror(errno));
  }
  conn->registry_ = wl_display_get_registry(conn->display_);
  // The listener is static so it outlives the registry. Its user data is the heap object, which
  // does not move when the unique_ptr is returned.
  static const wl_registry_listener listener = {&WaylandConnection::onGlobal,
                                                &WaylandConnection::onGlobalRemove};
  wl_registry_add_listener(conn->registry_, &listener, conn.get());
  // The globals, then the first events of what was bound (capabilities).
  if (wl_display_roundtrip(conn->display_) < 0 || wl_display_roundtrip(conn->display_) < 0) {
    // These error returns destroy conn, whose destructor releases whatever was already bound.
    // loop_ is still null, so no loss report is posted.
    return std::unexpected(std::string("the Wayland compositor closed the connection at once"));
  }
  // onGlobal binds wl_compositor only at version 4 or higher, so null means it is absent or too
  // old.
  if (!conn->globals_.compositor) {
    return std::unexpected(std::string("the Wayland compositor offers no wl_compositor 4"));
  }
  if (!conn->globals_.shm) {
    return std::unexpected(std::string("the Wayland compositor offers no wl_shm"));
  }
  return conn;
}

WaylandConnection::~WaylandConnection() {
  // The watch ends first, so no dispatch runs on a display that is being torn down.
  watch_.cancel();
  Globals& g = globals_;
  if (g.kdeBlur) org_kde_kwin_blur_manager_destroy(g.kdeBlur);
  if (g.backgroundEffect) ext_background_effect_manager_v1_destroy(g.backgroundEffect);
  if (g.fractionalScale) wp_fractional_scale_manager_v1_destroy(g.fractionalScale);
  if (g.viewporter) wp_viewporter_destroy(g.viewporter);
  if (g.outputManager) zxdg_output_manager_v1_destroy(g.outputManager);
  if (g.wmBase) xdg_wm_base_destroy(g.wmBase);
  if (g.layerShell) {
    // The layer shell's destroy request exists only from version 3 on. Older bindings free only
    // the client proxy.
    if (zwlr_layer_shell_v1_get_version(g.layerShell) >= 3) {
      zwlr_layer_shell_v1_destroy(g.layerShell);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(g.layerShell));
    }
  }
  if (g.shm) wl_shm_destroy(g.shm);
  if (g.compositor) wl_compositor_destroy(g.compositor);
  // Globals are destroyed before the registry, and the display is flushed so their destroy
  // requests reach the compositor before disconnecting.
  if (registry_) wl_registry_destroy(registry_);
  if (display_) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

// Each interface is bound once, and the first offer wins. wl_output globals are not bound here;
// they are only recorded and handed to the listener.
void WaylandConnection::onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
  auto& self = *static_cast<WaylandConnection*>(data);
  Globals& g = self.globals_;
  const std::string_view offered = interface;
  // A wl_compositor below version 4 is skipped and stays null, which open() then refuses.
  if (offered == wl_compositor_interface.name && version >= 4 && !g.compositor) {
    g.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (offered == wl_shm_interface.name && !g.shm) {
    g.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (offered == zwlr_layer_shell_v1_interface.name && !g.layerShell) {
    g.layerShell =
        bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (offered == zxdg_output_manager_v1_interface.name && !g.outputManager) {
    g.outputManager = bind<zxdg_output_manager_v1>(registry, name,
                                                   &zxdg_output_manager_v1_interface, version, 3);
  } else if (offered == xdg_wm_base_interface.name && !g.wmBase) {
    g.wmBase = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, nullptr);
  } else if (offered == wp_viewporter_interface.name && !g.viewporter) {
    g.viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (offered == wp_fractional_scale_manager_v1_interface.name && !g.fractionalScale) {
    g.fractionalScale = bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (offered == ext_background_effect_manager_v1_interface.name && !g.backgroundEffect) {
    g.backgroundEffect = bind<ext_background_effect_manager_v1>(
        registry, name, &ext_background_effect_manager_v1_interface, version, 1);
    // The registry name is remembered so onGlobalRemove can tell when this manager goes away.
    self.backgroundEffectName_ = name;
    static const ext_background_effect_manager_v1_listener listener = {
        &WaylandConnection::onCapabilities};
    // Capabilities arrive in a later dispatch, which is why open() makes a second round trip.
    ext_background_effect_manager_v1_add_listener(g.backgroundEffect, &listener, &self);
  } else if (offered == org_kde_kwin_blur_manager_interface.name && !g.kdeBlur) {
    g.kdeBlur =
        bind<org_kde_kwin_blur_manager>(registry, name, &org_kde_kwin_blur_manager_interface,
                                        version, 1);
    self.kdeBlurName_ = name;
    // Before attach() the loop is null and this does nothing.
    self.blurChanged();
  } else if (offered == wl_output_interface.name) {
    // Outputs are recorded even without a listener, so onOutputAdded() can replay them later.
    self.outputs_.emplace_back(name, version);
    if (self.outputAdded_) self.outputAdded_(name, version);
  }
}

void WaylandConnection::onGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto& self = *static_cast<WaylandConnection*>(data);
  Globals& g = self.globals_;
  // The name is reset to 0 after destroying, so a second removal event for the same name finds no
  // manager.
  if (name == self.kdeBlurName_ && g.kdeBlur) {
    org_kde_kwin_blur_manager_destroy(g.kdeBlur);
    g.kdeBlur = nullptr;
    self.kdeBlurName_ = 0;
    self.blurChanged();
  } else if (name == self.backgroundEffectName_ && g.backgroundEffect) {
    ext_background_effect_manager_v1_destroy(g.backgroundEffect);
    g.backgroundEffect = nullptr;
    // The capabilities are cleared, so a manager offered later counts as having no blur until it
    // reports its own.
    g.backgroundEffectCapabilities = 0;
    self.backgroundEffectName_ = 0;
    self.blurChanged();
  }
  // Every removed global is also checked against the outputs list, and the listener hears about
  // every removed name, whatever its interface.
  auto& outputs = self.outputs_;
  outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                               [name](const auto& o) { return o.first == name; }),
                outputs.end());
  if (self.globalRemoved_) self.globalRemoved_(name);
}

void WaylandConnection::onCapabilities(void* data, ext_background_effect_manager_v1*,
                                       std::uint32_t flags) {
  auto& self = *static_cast<WaylandConnection*>(data);
  // Identical flags sent again do not announce a change.
  if (self.globals_.backgroundEffectCapabilities == flags) return;
  self.globals_.backgroundEffectCapabilities = flags;
  self.blurChanged();
}

BlurRoute WaylandConnection::blurRoute() const {
  // The background effect is chosen only with the blur bit set or assumeBlur_. With capabilities 0
  // and a KDE manager present, the route is kdeBlur.
  if (globals_.backgroundEffect &&
      (assumeBlur_ ||
       (globals_.backgroundEffectCapabilities & EXT_BACKGROUND_EFFECT_MANAGER_V1_CAPABILITY_BLUR))) {
    return BlurRoute::backgroundEffect;
  }
  if (globals_.kdeBlur) return BlurRoute::kdeBlur;
  return BlurRoute::none;
}

void WaylandConnection::blurChanged() {
  if (!loop_) return;  // still starting: nobody has asked yet
  // The callback is posted so it runs on a later turn rather than inside a Wayland event. Each
  // change posts its own call; calls are not merged.
  loop_->post(life_.guard([this] {
    if (blurChanged_) blurChanged_();
  }));
}

void WaylandConnection::onOutputAdded(OutputAdded callback) {
  outputAdded_ = std::move(callback);
  if (!outputAdded_) return;
  // A copy is walked so the list may change while the callback runs.
  const auto known = outputs_;
  for (const auto& [name, version] : known) outputAdded_(name, version);
}

void WaylandConnection::onGlobalRemoved(GlobalRemoved callback) {
  globalRemoved_ = std::move(callback);
}

void WaylandConnection::onBlurChanged(std::function<void()> callback) {
  blurChanged_ = std::move(callback);
}

void WaylandConnection::onLost(std::function<void(const std::string&)> callback) {
  lostCallback_ = std::move(callback);
}

void WaylandConnection::attach(MainLoop& loop) {
  loop_ = &loop;
  // A loss that happened before attach() (flush or roundtrip with no loop) is only reported now
  // that a loop exists.
  if (lost_) {
    fail();
    return;
  }
  watch_ = loop.watchReadable(wl_display_get_fd(display_), life_.guard([this] { dispatch(); }));
  // Sends the requests queued before attaching, such as open()'s bindings.
  flush();
}

void WaylandConnection::dispatch() {
  if (lost_) return;
  // prepare_read fails while events are already queued. Those are dispatched first, repeating
  // until reading may begin.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return fail();
  }
  // The loop woke us because the descriptor is readable: this does not block.
  if (wl_display_read_events(display_) < 0) return fail();
  if (wl_display_dispatch_pending(display_) < 0) return fail();
  // Sends whatever the handlers queued in reply.
  flush();
}

void WaylandConnection::flush() {
  if (lost_) return;
  // EAGAIN means the socket is full; the rest waits for the next flush. Any other error counts as
  // a loss.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) fail();
}

bool WaylandConnection::roundtrip() {
  if (lost_) return false;
  if (wl_display_roundtrip(display_) < 0) {
    fail();
    return false;
  }
  return true;
}

void WaylandConnection::fail() {
  lost_ = true;
  watch_.cancel();
  // Every call marks the connection lost and ends the watch, but the report goes out once, and
  // only when a loop exists.
  if (lossReported_ || !loop_) return;
  lossReported_ = true;
  std::string reason = "the Wayland compositor closed the connection";
  const int error = wl_display_get_error(display_);
  // EPROTO means the compositor sent a protocol error. Its code, interface and object id go into
  // the reason text.
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    reason = "the Wayland compositor reported protocol error " + std::to_string(code) + " on " +
             (interface ? interface->name : "an object") + " " + std::to_string(id);
  } else if (error != 0) {
    reason += std::string(" (") + std::strerror(error) + ")";
  }
  // reason is captured by value, since the posted call runs after this frame is gone.
  loop_->post(life_.guard([this, reason] {
    if (lostCallback_) lostCallback_(reason);
  }));
}

}  // namespace nimbra::wayland

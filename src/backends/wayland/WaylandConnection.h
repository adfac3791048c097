#pragma once

// The program's own Wayland client connection (libwayland-client), shared by
// the panels and the outputs. Qt 6.4 cannot make layer-shell surfaces, so
// the program talks to the compositor itself beside Qt's connection.
//
// Implements:
// - open() by display name (nullptr: $WAYLAND_DISPLAY): connects, reads the
//   globals in one round trip and binds those the backend uses:
//   wl_compositor (v4+, for damage_buffer), wl_shm, zwlr_layer_shell_v1
//   (up to v4), zxdg_output_manager_v1 (up to v3), xdg_wm_base (up to v2,
//   its pings answered), wp_viewporter,
//   wp_fractional_scale_manager_v1, ext_background_effect_manager_v1 and
//   org_kde_kwin_blur_manager. Failure is a readable text, never an exit;
//   a compositor without wl_compositor 4 or wl_shm is refused.
// - wl_output globals (present at start and added later) and the removal of
//   any global are handed to whoever listens (WaylandOutputs).
// - The blur route: ext_background_effect_manager_v1 when it offers blur
//   (its capabilities event), else org_kde_kwin_blur_manager, else none; a
//   change (capabilities sent again, KDE's manager added or removed with its
//   effect) is announced through onBlurChanged().
// - attach(loop): the descriptor is watched by the main loop (poll loop or
//   Qt loop alike); every wake-up reads and dispatches the events the
//   standard way (prepare_read, read_events, dispatch_pending) and flushes.
//   Requests are flushed by flush(), which every sender calls after its
//   batch.
// - A broken connection (the compositor went away, a protocol error) is
//   reported once through onLost() on a later turn of the main loop, with
//   the reason; the watch ends with it and later calls do nothing.
//
// Not implemented:
// - Waiting for a full socket to drain: a flush that would block (EAGAIN)
//   leaves the rest for the next flush; the main loop cannot watch for
//   writability.
// - Reconnecting after a loss.
//
// Threads: main thread only.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/Liveness.h"
#include "platform/MainLoop.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct ext_background_effect_manager_v1;
struct org_kde_kwin_blur_manager;

namespace nimbra::wayland {

enum class BlurRoute { none, backgroundEffect, kdeBlur };

struct Globals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale = nullptr;
  ext_background_effect_manager_v1* backgroundEffect = nullptr;
  org_kde_kwin_blur_manager* kdeBlur = nullptr;
  std::uint32_t backgroundEffectCapabilities = 0;  // its capability bits
};

class WaylandConnection {
 public:
  using OutputAdded = std::function<void(std::uint32_t name, std::uint32_t version)>;
  using GlobalRemoved = std::function<void(std::uint32_t name)>;

  static std::expected<std::unique_ptr<WaylandConnection>, std::string> open(
      const char* name = nullptr);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* display() const { return display_; }
  wl_registry* registry() const { return registry_; }
  const Globals& globals() const { return globals_; }
  BlurRoute blurRoute() const;

  // wl_output globals seen so far are replayed to a new listener at once.
  void onOutputAdded(OutputAdded callback);
  void onGlobalRemoved(GlobalRemoved callback);
  // Called on the main thread (posted) after the blur route may have changed.
  void onBlurChanged(std::function<void()> callback);
  void onLost(std::function<void(const std::string& reason)> callback);

  void attach(MainLoop& loop);
  // Reads and dispatches whatever the compositor sent; what the watch runs.
  void dispatch();
  // Sends the queued requests.
  void flush();
  // Blocks until the compositor has handled every request sent so far and
  // its answers are dispatched. False (and the loss reported) when the
  // connection broke.
  bool roundtrip();
  bool lost() const { return lost_; }

  // --- For tests: takes an offered ext_background_effect_manager_v1 as
  // offering blur whatever its capabilities say, so that the blur requests
  // can be tried on a compositor that cannot draw blur (no GL).
  void assumeBlurOffered() {
    assumeBlur_ = true;
    blurChanged();
  }

 private:
  WaylandConnection() = default;
  static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                       const char* interface, std::uint32_t version);
  static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static void onCapabilities(void* data, ext_background_effect_manager_v1* manager,
                             std::uint32_t flags);
  void fail();
  void blurChanged();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  Globals globals_;
  std::uint32_t kdeBlurName_ = 0;
  std::uint32_t backgroundEffectName_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> outputs_;  // name, version
  OutputAdded outputAdded_;
  GlobalRemoved globalRemoved_;
  std::function<void()> blurChanged_;
  std::function<void(const std::string&)> lostCallback_;
  MainLoop* loop_ = nullptr;
  TaskHandle watch_;
  bool lost_ = false;
  bool lossReported_ = false;
  bool assumeBlur_ = false;
  Liveness life_;
};

}  // namespace nimbra::wayland

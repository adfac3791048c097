#pragma once

// One backdrop panel on Wayland: a wlr-layer-shell surface covering one
// output above the windows, painted into shared memory; or, for a stationary
// panel on a desktop whose bridge can stack windows (PanelStacker.h), a
// plain xdg toplevel that the bridge keeps directly below the anchor.
//
// Implements:
// - orderFront(): the surface is made (once per showing): layer TOP,
//   anchored to all four edges, exclusive zone -1 (it ignores the desktop's
//   panels and covers the whole output), no keyboard, namespace
//   "brisval-nimbra", and an EMPTY input region, so every click goes to the
//   windows below, whether or not the panel takes clicks (no Wayland
//   protocol lets a client see clicks and pass them on). The first frame
//   follows the compositor's configure (sent once or several times at
//   start; each is answered cheaply).
// - orderBelow(): refused (false) by layer surfaces, which live in fixed
//   layers. A toplevel panel is made (title: the panel's own backdrop title; app id
//   "brisval-nimbra"; minimum and maximum size: its output's; empty input
//   region, so clicks go to the windows behind it) and handed to the
//   stacker with the anchor and its output's frame; unmapping it releases
//   it. orderFront() does nothing for it. Its windowNumber() is the one the
//   stacker knows while it is shown.
// - orderOut(): the surface and its buffers are destroyed; orderFront()
//   makes them again. close(): the same, for good. isVisible() is true from
//   orderFront() until orderOut(), close() or the compositor closing the
//   surface (its output went away). windowNumber(): 0, as a layer surface is
//   in no window list.
// - Painting (CutoutRaster.h, LayerStack.h): the style's tile with the
//   cut-out's holes. A buffer of the plan's size (OutputLayout.h bufferPlan:
//   the output's integer scale, or its fractional scale through a viewport)
//   from a small pool: at most three per panel, a buffer the compositor
//   still holds is never drawn into nor attached (wl_buffer.release frees
//   it; with none free the paint waits for one). A buffer that last showed
//   the same style and size is brought up to date by repainting only the
//   damage band between the cut-out it shows and the new one; the surface's
//   damage is the band between the last committed cut-out and the new one.
//   A style or size change repaints everything.
// - At most one frame in flight: a change while the compositor has not yet
//   shown the last frame is painted when its frame callback comes (the
//   latest state wins). Nothing is committed, and no frame callback asked
//   for, while nothing changes.
// - Over a fullscreen window a compositor may hide the TOP layer (sway
//   does): nothing is dimmed then, which is right. It sends no frame
//   callbacks meanwhile, so changes made then are painted, latest first,
//   once the panel shows again.
// - Blur behind (host's route, while the glass is shown): the region is the
//   output minus each hole (the hole without its corner squares), set with
//   ext_background_effect_surface_v1.set_blur_region or KDE's blur object,
//   together with the frame that shows the same cut-out; cleared while the
//   glass is hidden.
// - Fades: setOpacity() repaints the panel whole at the opacity rounded to a
//   sixteenth (the host says fadesOpacity = true); a panel at opacity 0
//   asks for no blur.
//
// Not implemented:
// - Clicks (onMouseDown): the panels never take any (see above).
// - Snapshot mode: every layer-shell compositor composites, so the
//   backdrop is always live.
// - Fading the blur: it is on at full strength while the panel shows at
//   all.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/Liveness.h"
#include "platform/PanelHost.h"
#include "backends/pixels/ArgbImage.h"
#include "backends/wayland/OutputLayout.h"
#include "backends/wayland/WaylandPanelHost.h"

struct wl_surface;
struct wl_callback;
struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct ext_background_effect_surface_v1;
struct org_kde_kwin_blur;

namespace nimbra::wayland {

class WaylandPanel final : public Panel {
 public:
  // `outputName`: the output's global name; 0 for a panel that never shows.
  WaylandPanel(std::shared_ptr<PanelHostShared> shared, const PanelSpec& spec,
               std::uint32_t outputName);
  ~WaylandPanel() override;
  WaylandPanel(const WaylandPanel&) = delete;
  WaylandPanel& operator=(const WaylandPanel&) = delete;

  bool orderBelow(WindowNumber anchor) override;
  void orderFront() override;
  void orderOut() override;
  void close() override;
  bool isVisible() const override;
  WindowNumber windowNumber() const override;
  Rect frame() const override { return spec_.frame; }
  void applyStyle(const BackdropLayers& layers) override;
  void setCutout(const Cutout& cutout) override;
  void setOpacity(double opacity) override;

  // From the host.
  void outputChanged();
  void blurRouteChanged();

  // From the protocol listeners.
  void configured(std::uint32_t serial, std::uint32_t width, std::uint32_t height);
  void closedByCompositor();
  void frameDone();
  void released(void* buffer);
  void preferredScale(std::uint32_t scale120);

  std::uint32_t outputName() const { return outputName_; }

  struct Buffer;

 private:
  void rebuildTile();
  void makeSurface();
  void makeToplevel(const WaylandOutputs::Output& output);
  void makeLayer(const WaylandOutputs::Output& output);
  void destroySurface();
  void requestPaint();
  void paint();
  Buffer* freeBuffer(const BufferPlan& plan);
  BufferPlan currentPlan() const;
  Cutout shownCutout() const;
  void updateBlur(const Cutout& cutout);
  void clearBlur();

  std::shared_ptr<PanelHostShared> shared_;
  PanelSpec spec_;
  std::uint32_t outputName_ = 0;
  bool toplevel_ = false;  // else a layer surface
  bool shown_ = false;
  bool closed_ = false;

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* xdgToplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  ext_background_effect_surface_v1* effect_ = nullptr;
  org_kde_kwin_blur* kdeBlur_ = nullptr;
  wl_callback* frame_ = nullptr;
  bool configured_ = false;
  int logicalWidth_ = 0;
  int logicalHeight_ = 0;
  std::optional<std::uint32_t> fractional120_;
  int appliedBufferScale_ = 1;

  BackdropLayers layers_;
  pixels::ArgbImage tile_;
  // The opacity in steps: a fade repaints the whole panel once per step
  // (and per frame at most), so they are few; 16 are smooth over 200 ms.
  static constexpr int kOpacitySteps = 16;
  int opacityStep_ = kOpacitySteps;
  std::uint64_t styleVersion_ = 1;
  std::optional<Cutout> cutout_;

  std::vector<std::unique_ptr<Buffer>> buffers_;
  // What the last commit showed.
  struct Shown {
    std::uint64_t styleVersion = 0;
    BufferPlan plan;
    Cutout cutout;
    bool blurred = false;
  };
  std::optional<Shown> committed_;
  bool paintPosted_ = false;
  bool dirty_ = false;
  Liveness life_;
};

}  // namespace nimbra::wayland

/*
 * Draws a backdrop panel into shared-memory buffers and commits them to a Wayland surface, which
 * is either a layer-shell surface over one output or an xdg toplevel that the stacker keeps below
 * an anchor. Style, cut-out, opacity, output and scale changes only mark the panel dirty through
 * requestPaint, which posts one paint per main-loop turn. paint() keeps at most one frame in
 * flight. The frame callback and buffer release call it again while a change is pending, and
 * freeBuffer draws from a pool of at most kMaxBuffers buffers. The committed_ record and each
 * buffer's own content let a repaint cover only the band between two cut-outs while the style and
 * plan stay the same.
 */
#include "backends/wayland/WaylandPanel.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backends/pixels/CutoutRaster.h"
#include "backends/pixels/LayerStack.h"
#include "blur-client-protocol.h"
#include "ext-background-effect-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
// The generated glue names an argument "namespace", a C++ keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"
#include "backends/wayland/PanelStacker.h"

namespace nimbra::wayland {

// One shared-memory buffer of a panel, ARGB8888 (premultiplied, as the
// pixel rules draw).
struct WaylandPanel::Buffer {
  // Back pointer used by the release listener to reach the owning panel.
  WaylandPanel* panel = nullptr;
  wl_buffer* buffer = nullptr;
  std::uint32_t* data = nullptr;
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool busy = false;  // attached and not yet released by the compositor
  // What the pixels show, for bringing them up to date by a band.
  std::uint64_t styleVersion = 0;
  // Together with styleVersion and content, decides in paint() whether repainting a band is enough
  // for this buffer.
  double pixelsPerUnit = 0;
  // Empty until the buffer is first painted, which makes that first paint cover the whole buffer.
  std::optional<Cutout> content;

  // The wl_buffer is destroyed before the memory is unmapped, so the compositor is never left with
  // a buffer whose memory is gone on our side.
  ~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data) munmap(data, bytes);
  }
};

namespace {

// freeBuffer makes no more than this many buffers; when all of them are held by the compositor,
// paint() waits for a release.
constexpr std::size_t kMaxBuffers = 3;
// Used both as the layer-surface namespace and as the toplevel's app id.
constexpr const char* kNamespace = "brisval-nimbra";

// The user data is the Buffer itself, so the panel can mark exactly that buffer free.
void onBufferRelease(void* data, wl_buffer*) {
  auto* b = static_cast<WaylandPanel::Buffer*>(data);
  b->panel->released(b);
}
const wl_buffer_listener kBufferListener = {onBufferRelease};

// Makes a memfd of width*4*height bytes, maps it read-write, and creates one ARGB8888 buffer at
// offset 0 with stride width*4. For example, 2560x1440 gives a stride of 10240 and 14,745,600
// bytes. It returns null on a zero size, on a size beyond int32, or on any failed system call.
std::unique_ptr<WaylandPanel::Buffer> makeBuffer(wl_shm* shm, WaylandPanel* panel, int width,
                                                 int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  // The pool size and stride are passed as int32, so larger sizes are refused here rather than
  // truncated.
  if (bytes == 0 || bytes > 0x7FFFFFFF) return nullptr;
  const int fd = memfd_create("brisval-nimbra-panel", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    ::close(fd);
    return nullptr;
  }
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  auto b = std::make_unique<WaylandPanel::Buffer>();
  b->panel = panel;
  b->data = static_cast<std::uint32_t*>(data);
  b->bytes = bytes;
  b->width = width;
  b->height = height;
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  b->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride),
                                        WL_SHM_FORMAT_ARGB8888);
  // The pool can go at once because the buffer keeps using its memory, and the mapping outlives
  // the closed fd.
  wl_shm_pool_destroy(pool);
  ::close(fd);
  wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
  return b;
}

// With size 0,0 requested and all four edges anchored, the size sent here is the one the
// compositor chose for the output.
void onConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                 std::uint32_t height) {
  static_cast<WaylandPanel*>(data)->configured(serial, width, height);
}
// The compositor has closed the layer surface; the panel drops it and counts as hidden.
void onClosed(void* data, zwlr_layer_surface_v1*) {
  static_cast<WaylandPanel*>(data)->closedByCompositor();
}
const zwlr_layer_surface_v1_listener kLayerListener = {onConfigure, onClosed};

// A toplevel's size is the output's, whatever the compositor suggests; its
// configure only has to be acknowledged.
void onToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// A request to close the backdrop (from a window menu) is not the user's to
// make: the program takes it away when the focus goes.
void onToplevelClose(void*, xdg_toplevel*) {}
const xdg_toplevel_listener kToplevelListener = {onToplevelConfigure, onToplevelClose, nullptr};

// An xdg_surface configure carries no size, so 0,0 makes configured() fall back to the panel's
// frame size.
void onXdgConfigure(void* data, xdg_surface*, std::uint32_t serial) {
  static_cast<WaylandPanel*>(data)->configured(serial, 0, 0);
}
const xdg_surface_listener kXdgSurfaceListener = {onXdgConfigure};

// The last commit has been shown, so the panel may commit again.
void onFrameDone(void* data, wl_callback*, std::uint32_t) {
  static_cast<WaylandPanel*>(data)->frameDone();
}
const wl_callback_listener kFrameListener = {onFrameDone};

// The scale comes in 120ths, as the fractional-scale protocol sends it: 180 means 1.5.
void onPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  static_cast<WaylandPanel*>(data)->preferredScale(scale);
}
const wp_fractional_scale_v1_listener kFractionalListener = {onPreferredScale};

// The output minus the holes, in surface-local (logical) coordinates. Each
// hole is taken out as a cross (the hole without its corner squares), so
// the covered corners of a rounded hole stay blurred.
wl_region* blurRegion(wl_compositor* compositor, int width, int height, const Cutout& cutout) {
  // The region starts as the whole surface, and holes are subtracted from it.
  wl_region* region = wl_compositor_create_region(compositor);
  wl_region_add(region, 0, 0, width, height);
  for (const Rect& h : cutout.holes) {
    // Non-finite or empty holes are skipped; a NaN size fails both "> 0" tests.
    if (!h.isFinite() || !(h.width > 0) || !(h.height > 0)) continue;
    // The radius is capped at half the shorter side so the strips never get a negative size. For
    // example, a 100x40 hole with radius 30 uses r = 20.
    const double r = cutout.cornerRadius > 0 ? std::min(cutout.cornerRadius,
                                                        std::min(h.width, h.height) / 2)
                                             : 0;
    // Hole coordinates run upward from the bottom edge, while regions run downward. For example,
    // with height 1080, a hole at y=100 and height 200 starts at row 780.
    const double top = height - (h.y + h.height);
    const auto px = [](double v) {
      // The value is clamped before rounding so that lround's result fits an int32.
      return static_cast<std::int32_t>(std::lround(std::clamp(v, -1e6, 1e6)));
    };
    const std::int32_t x0 = px(h.x), x1 = px(h.x + h.width);
    const std::int32_t y0 = px(top), y1 = px(top + h.height);
    const std::int32_t rr = px(r);
    // Two strips make the cross. A 100x40 hole with rr=20 subtracts a 60x40 strip and a 100x0
    // strip, and the rr by rr corners stay in the region.
    wl_region_subtract(region, x0 + rr, y0, x1 - x0 - 2 * rr, y1 - y0);
    wl_region_subtract(region, x0, y0 + rr, x1 - x0, y1 - y0 - 2 * rr);
  }
  // The caller owns the region and destroys it.
  return region;
}

}  // namespace

// The choice between a toplevel and a layer surface is fixed here: a toplevel only for
// normal-level panels when a stacker exists.
WaylandPanel::WaylandPanel(std::shared_ptr<PanelHostShared> shared, const PanelSpec& spec,
                           std::uint32_t outputName)
    : shared_(std::move(shared)),
      spec_(spec),
      outputName_(outputName),
      toplevel_(spec.level == PanelLevel::normal && shared_->stacker != nullptr) {
  // Sets a tile from the default layers, without grain, so a paint before applyStyle still has
  // something to draw.
  tile_ = pixels::layerTile(layers_, nullptr);
  // Registers the panel in the host's shared list; the destructor removes it again.
  shared_->panels.push_back(this);
}

WaylandPanel::~WaylandPanel() {
  // Closing first releases the surface and the stacker's hold before the panel leaves the list.
  close();
  auto& all = shared_->panels;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool WaylandPanel::orderBelow(WindowNumber anchor) {
  // Refused for layer panels, closed panels, panels without an output (name 0) and hosts without a
  // stacker.
  if (!toplevel_ || closed_ || outputName_ == 0 || !shared_->stacker) return false;
  const WaylandOutputs::Output* output = shared_->outputs.find(outputName_);
  if (!output) return false;
  // The surface is made on the first showing only; shown_ records whether that worked.
  if (!surface_) makeSurface();
  shown_ = surface_ != nullptr;
  // The stacker gets the title and the output's logical frame; its answer is returned.
  return shown_ && shared_->stacker->keepBelow(spec_.title, output->geometry.logical, anchor);
}

WindowNumber WaylandPanel::windowNumber() const {
  // Gives 0 for layer panels and for hidden toplevels.
  if (!toplevel_ || !isVisible() || !shared_->stacker) return 0;
  return shared_->stacker->windowNumberOf(spec_.title);
}

void WaylandPanel::orderFront() {
  // Toplevel panels are shown only through orderBelow.
  if (toplevel_ || closed_ || outputName_ == 0) return;
  if (!surface_) makeSurface();
  shown_ = surface_ != nullptr;
}

void WaylandPanel::orderOut() {
  // closed_ stays false here, so a later orderFront can make the surface again.
  shown_ = false;
  destroySurface();
}

void WaylandPanel::close() {
  orderOut();
  // Once set, orderFront, orderBelow, applyStyle, setCutout and setOpacity all return early.
  closed_ = true;
}

bool WaylandPanel::isVisible() const { return shown_ && surface_ != nullptr; }

void WaylandPanel::makeSurface() {
  const Globals& g = shared_->conn.globals();
  const WaylandOutputs::Output* output = shared_->outputs.find(outputName_);
  // Leaves surface_ null when the output is gone or the connection is lost; the callers then
  // record the panel as hidden.
  if (!output || shared_->conn.lost()) return;
  // Gives up without making a surface when the global for the required shell is missing.
  if (toplevel_ ? !g.wmBase : !g.layerShell) return;
  surface_ = wl_compositor_create_surface(g.compositor);
  // Every click goes to the windows below.
  wl_region* nothing = wl_compositor_create_region(g.compositor);
  // Clicks are routed by the empty input region.
  wl_surface_set_input_region(surface_, nothing);
  wl_region_destroy(nothing);
  if (toplevel_) {
    makeToplevel(*output);
  } else {
    makeLayer(*output);
  }
  // A fractional scale is asked for only when a viewport exists, since only a viewport can show a
  // larger buffer at the logical size.
  if (g.viewporter) {
    viewport_ = wp_viewporter_get_viewport(g.viewporter, surface_);
    if (g.fractionalScale) {
      fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(g.fractionalScale, surface_);
      wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
    }
  }
  // The first commit carries no buffer and asks for a configure; paint() waits for configured_.
  wl_surface_commit(surface_);
  shared_->conn.flush();
}

// A plain window the desktop bridge finds by our process and the title, and
// dresses (no frame, on every desktop, out of the task bar and switchers)
// and places over its output.
void WaylandPanel::makeToplevel(const WaylandOutputs::Output& output) {
  xdgSurface_ = xdg_wm_base_get_xdg_surface(shared_->conn.globals().wmBase, surface_);
  xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
  xdgToplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  xdg_toplevel_add_listener(xdgToplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(xdgToplevel_, spec_.title.c_str());
  xdg_toplevel_set_app_id(xdgToplevel_, kNamespace);
  // Rounded logical size; making the minimum equal to the maximum pins the toplevel to the
  // output's size.
  const auto w = static_cast<std::int32_t>(std::lround(output.geometry.logical.width));
  const auto h = static_cast<std::int32_t>(std::lround(output.geometry.logical.height));
  xdg_toplevel_set_min_size(xdgToplevel_, w, h);
  xdg_toplevel_set_max_size(xdgToplevel_, w, h);
}

void WaylandPanel::makeLayer(const WaylandOutputs::Output& output) {
  const Globals& g = shared_->conn.globals();
  // Passing the output binds the layer surface to that output, in the TOP layer.
  layer_ = zwlr_layer_shell_v1_get_layer_surface(g.layerShell, surface_, output.output,
                                                 ZWLR_LAYER_SHELL_V1_LAYER_TOP, kNamespace);
  zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
  zwlr_layer_surface_v1_set_anchor(
      layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // A size of 0,0 with all four anchors lets the compositor choose the full output, and it sends
  // that size in the configure.
  zwlr_layer_surface_v1_set_size(layer_, 0, 0);
  // -1 keeps the surface from being moved by other surfaces' exclusive zones.
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

// Role objects go before the wl_surface, and the toplevel before its xdg_surface, as xdg-shell
// requires.
void WaylandPanel::destroySurface() {
  if (frame_) wl_callback_destroy(frame_);
  frame_ = nullptr;
  clearBlur();
  if (effect_) ext_background_effect_surface_v1_destroy(effect_);
  effect_ = nullptr;
  if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
  fractional_ = nullptr;
  if (viewport_) wp_viewport_destroy(viewport_);
  viewport_ = nullptr;
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  layer_ = nullptr;
  if (xdgToplevel_) {
    xdg_toplevel_destroy(xdgToplevel_);
    // Unmapping the toplevel releases it from the stacker.
    if (shared_->stacker) shared_->stacker->release(spec_.title);
  }
  xdgToplevel_ = nullptr;
  if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
  xdgSurface_ = nullptr;
  if (surface_) wl_surface_destroy(surface_);
  surface_ = nullptr;
  // A buffer of a destroyed surface may be destroyed at once: nothing shows
  // it any more.
  buffers_.clear();
  // Resetting these makes the next surface wait for its own configure and start with a full
  // repaint.
  committed_.reset();
  configured_ = false;
  fractional120_.reset();
  dirty_ = false;
  // Flushes so the compositor sees the destruction now rather than at the next request.
  shared_->conn.flush();
}

void WaylandPanel::applyStyle(const BackdropLayers& layers) {
  if (closed_) return;
  layers_ = layers;
  rebuildTile();
}

void WaylandPanel::setOpacity(double opacity) {
  // Maps the opacity to a step from 0 to kOpacitySteps, and non-finite input to full. For example,
  // 0.5 gives 8 and 0.03 gives lround(0.48) = 0.
  const int step = std::isfinite(opacity)
                       ? static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * kOpacitySteps))
                       : kOpacitySteps;
  // An unchanged step costs no repaint.
  if (closed_ || step == opacityStep_) return;
  opacityStep_ = step;
  rebuildTile();
}

// The style's tile at the panel's opacity; a new tile is a new style, so
// the next frame repaints whole.
void WaylandPanel::rebuildTile() {
  const pixels::ArgbImage* grain = shared_->grain ? &*shared_->grain : nullptr;
  tile_ = pixels::layerTile(layers_, grain);
  // The tile is faded only below full opacity.
  if (opacityStep_ < kOpacitySteps) tile_ = pixels::faded(tile_, double(opacityStep_) / kOpacitySteps);
  // The new version makes every buffer and the committed record stale, so the next paint is whole.
  ++styleVersion_;
  requestPaint();
}

void WaylandPanel::setCutout(const Cutout& cutout) {
  if (closed_) return;
  // Until the first setCutout, shownCutout() uses the whole frame with no holes.
  cutout_ = cutout;
  requestPaint();
}

void WaylandPanel::outputChanged() {
  // Without a surface there is nothing to update.
  if (!surface_) return;
  if (!shared_->outputs.find(outputName_)) {
    // The output went away; the compositor closes the surface too.
    shown_ = false;
    destroySurface();
    return;
  }
  // The output's scale may have changed, which changes the buffer plan.
  requestPaint();
}

void WaylandPanel::blurRouteChanged() {
  if (!surface_) return;
  // Objects of the old route are dropped, and clearing blurred makes the next paint set the region
  // on the new route.
  clearBlur();
  if (effect_) ext_background_effect_surface_v1_destroy(effect_);
  effect_ = nullptr;
  if (committed_) committed_->blurred = false;
  requestPaint();
}

void WaylandPanel::configured(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
  // Acknowledges through whichever role exists; with neither, the surface is already gone.
  if (layer_) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
  } else if (xdgSurface_) {
    xdg_surface_ack_configure(xdgSurface_, serial);
  } else {
    return;
  }
  // A zero width or height from the compositor falls back to the panel frame's size, rounded.
  const int w = width > 0 ? static_cast<int>(width) : static_cast<int>(std::lround(spec_.frame.width));
  const int h = height > 0 ? static_cast<int>(height) : static_cast<int>(std::lround(spec_.frame.height));
  // Repeated configures with the same size are only acknowledged; the first one, or a size change,
  // paints.
  const bool changed = !configured_ || w != logicalWidth_ || h != logicalHeight_;
  configured_ = true;
  logicalWidth_ = w;
  logicalHeight_ = h;
  if (changed) {
    // If paint() returns early because a frame is in flight, dirty_ lets frameDone paint later.
    dirty_ = true;
    paint();
  }
  shared_->conn.flush();
}

void WaylandPanel::closedByCompositor() {
  shown_ = false;
  destroySurface();
}

void WaylandPanel::frameDone() {
  // Frame callbacks fire once; a new one is asked for with each commit.
  if (frame_) wl_callback_destroy(frame_);
  frame_ = nullptr;
  ++shared_->statistics.framesDone;
  if (dirty_) paint();
  if (shared_->onFrameDone) {
    // Posted to a later turn through a weak pointer, so the call is skipped if the host's shared
    // state has gone by then.
    shared_->loop.post([shared = std::weak_ptr(shared_)] {
      const auto s = shared.lock();
      if (s && s->onFrameDone) s->onFrameDone();
    });
  }
}

void WaylandPanel::released(void* buffer) {
  auto* b = static_cast<Buffer*>(buffer);
  b->busy = false;
  ++shared_->statistics.releases;
  // A paint that waited for a free buffer goes now, unless a frame is still in flight.
  if (dirty_ && !frame_) paint();
}

void WaylandPanel::preferredScale(std::uint32_t scale120) {
  // The optional is empty until the first event, so the first scale always triggers a repaint.
  if (fractional120_ == scale120) return;
  fractional120_ = scale120;
  requestPaint();
}

void WaylandPanel::requestPaint() {
  dirty_ = true;
  // Without a surface, only dirty_ is kept; the next surface's configure paints.
  if (paintPosted_ || !surface_) return;
  paintPosted_ = true;
  // Several changes in one turn (a style and a cut-out) make one frame.
  shared_->loop.post(life_.guard([this] {
    paintPosted_ = false;
    if (dirty_) paint();
  }));
}

BufferPlan WaylandPanel::currentPlan() const {
  const WaylandOutputs::Output* output = shared_->outputs.find(outputName_);
  // A scale of 1 is used when the output is gone.
  const int scale = output ? output->geometry.scale : 1;
  // A fractional scale is ignored without a viewport.
  const auto fractional = viewport_ ? fractional120_ : std::nullopt;
  return bufferPlan(logicalWidth_, logicalHeight_, scale, fractional);
}

Cutout WaylandPanel::shownCutout() const {
  if (cutout_) return *cutout_;
  // With no cut-out set, the panel covers its whole frame with no holes and no radius.
  return Cutout{Rect{0, 0, spec_.frame.width, spec_.frame.height}, {}, 0};
}

WaylandPanel::Buffer* WaylandPanel::freeBuffer(const BufferPlan& plan) {
  // Buffers of another size are of no more use once free.
  std::erase_if(buffers_, [&](const auto& b) {
    return !b->busy && (b->width != plan.width || b->height != plan.height);
  });
  // The free buffer that shows the same style needs the least repainting.
  Buffer* best = nullptr;
  for (const auto& b : buffers_) {
    if (b->busy) continue;
    // Takes the first free buffer that already shows the current style, otherwise the first free
    // buffer.
    if (!best || (b->styleVersion == styleVersion_ && best->styleVersion != styleVersion_)) {
      best = b.get();
    }
  }
  if (best) return best;
  // When the pool is full and every buffer is busy, null makes paint() wait for a release.
  if (buffers_.size() >= kMaxBuffers) return nullptr;
  auto made = makeBuffer(shared_->conn.globals().shm, this, plan.width, plan.height);
  if (!made) return nullptr;
  ++shared_->statistics.buffersMade;
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

void WaylandPanel::paint() {
  // If any precondition fails, dirty_ stays set, so a later configure, frame or release paints.
  if (!surface_ || !configured_ || frame_ || shared_->conn.lost()) return;
  const BufferPlan plan = currentPlan();
  if (plan.empty()) return;
  const Cutout cut = shownCutout();
  // The logical height is passed along so the raster can flip the bottom-up cut-out coordinates.
  const pixels::RasterGeometry geometry{plan.width, plan.height, plan.pixelsPerUnit,
                                        static_cast<double>(logicalHeight_)};
  const pixels::PixelRect whole{0, 0, plan.width, plan.height};
  // A panel faded out entirely leaves nothing blurred behind it either.
  const bool wantBlur =
      !layers_.glass.hidden && opacityStep_ > 0 && shared_->conn.blurRoute() != BlurRoute::none;

  // Surface damage is a band only when the last commit had the same style and plan; otherwise it
  // is the whole buffer.
  const bool sameAsShown = committed_ && committed_->styleVersion == styleVersion_ &&
                           committed_->plan == plan;
  const pixels::PixelRect damage =
      sameAsShown ? pixels::damageBand(committed_->cutout, cut, geometry) : whole;
  // Nothing has changed on screen, so nothing is committed and no frame callback is asked for.
  if (damage.empty() && committed_ && committed_->blurred == wantBlur &&
      committed_->cutout == cut) {
    dirty_ = false;  // the screen already shows this
    return;
  }

  Buffer* b = freeBuffer(plan);
  if (!b) {
    ++shared_->statistics.waitsForRelease;
    return;  // painted when a buffer comes back
  }
  // A buffer may be older than the last commit. For example, if A shows cut-out 1 and B shows
  // cut-out 2, then for cut-out 3, A repaints the band from 1 to 3 while the surface damage is the
  // band from 2 to 3.
  const bool bufferCurrent = b->content && b->styleVersion == styleVersion_ &&
                             b->pixelsPerUnit == plan.pixelsPerUnit;
  const pixels::PixelRect area =
      bufferCurrent ? pixels::damageBand(*b->content, cut, geometry) : whole;
  pixels::paintCutout(b->data, b->width, geometry, area, tile_, cut);
  b->styleVersion = styleVersion_;
  b->pixelsPerUnit = plan.pixelsPerUnit;
  b->content = cut;
  PanelStatistics& stats = shared_->statistics;
  if (area == whole) {
    ++stats.fullRepaints;
  } else {
    ++stats.bandRepaints;
  }
  stats.lastRepaintArea = area.area();

  if (viewport_) {
    if (plan.viewport) {
      // Shows the larger fractional-scale buffer at the logical size; -1,-1 removes the
      // destination.
      wp_viewport_set_destination(viewport_, logicalWidth_, logicalHeight_);
    } else {
      wp_viewport_set_destination(viewport_, -1, -1);
    }
  }
  // The buffer scale is sent only when it changes.
  if (plan.bufferScale != appliedBufferScale_) {
    wl_surface_set_buffer_scale(surface_, plan.bufferScale);
    appliedBufferScale_ = plan.bufferScale;
  }
  if (b->busy) ++stats.reusedBeforeRelease;
  wl_surface_attach(surface_, b->buffer, 0, 0);
  if (!damage.empty()) {
    wl_surface_damage_buffer(surface_, damage.x0, damage.y0, damage.width(), damage.height());
  }
  // The blur is updated only when its on/off state or the cut-out changes, so it lands in the same
  // commit as the frame that shows it.
  if (!committed_ || committed_->blurred != wantBlur || (wantBlur && committed_->cutout != cut)) {
    if (wantBlur) {
      updateBlur(cut);
    } else {
      clearBlur();
    }
  }
  // The frame callback is asked for before the commit so that it belongs to this commit.
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &kFrameListener, this);
  wl_surface_commit(surface_);
  // The buffer stays busy until the compositor's release.
  b->busy = true;
  ++stats.commits;
  stats.lastBufferWidth = plan.width;
  stats.lastBufferHeight = plan.height;
  if (!committed_ || committed_->cutout != cut) {
    ++stats.cutoutChanges;
    stats.lastCutoutCommit = std::chrono::steady_clock::now();
    stats.lastCutout = cut;
  }
  // This record is what the next paint compares against to find its band and to skip unchanged
  // commits.
  committed_ = Shown{styleVersion_, plan, cut, wantBlur};
  dirty_ = false;
  shared_->conn.flush();
}

void WaylandPanel::updateBlur(const Cutout& cutout) {
  const Globals& g = shared_->conn.globals();
  wl_region* region = blurRegion(g.compositor, logicalWidth_, logicalHeight_, cutout);
  switch (shared_->conn.blurRoute()) {
    // The effect object is kept across paints; only its region is replaced.
    case BlurRoute::backgroundEffect:
      if (!effect_) {
        effect_ = ext_background_effect_manager_v1_get_background_effect(g.backgroundEffect,
                                                                         surface_);
      }
      ext_background_effect_surface_v1_set_blur_region(effect_, region);
      break;
    case BlurRoute::kdeBlur:
      if (!kdeBlur_) kdeBlur_ = org_kde_kwin_blur_manager_create(g.kdeBlur, surface_);
      org_kde_kwin_blur_set_region(kdeBlur_, region);
      // The KDE blur object's region takes effect with its own commit, before the surface commit.
      org_kde_kwin_blur_commit(kdeBlur_);
      break;
    case BlurRoute::none:
      break;
  }
  wl_region_destroy(region);
}

void WaylandPanel::clearBlur() {
  // A null region removes the blur but keeps the effect object for later use.
  if (effect_) ext_background_effect_surface_v1_set_blur_region(effect_, nullptr);
  if (kdeBlur_) {
    // Unset is sent only while the manager and the surface exist; destroySurface calls this before
    // destroying the surface.
    if (shared_->conn.globals().kdeBlur && surface_) {
      org_kde_kwin_blur_manager_unset(shared_->conn.globals().kdeBlur, surface_);
    }
    org_kde_kwin_blur_release(kdeBlur_);
    kdeBlur_ = nullptr;
  }
}

}  // namespace nimbra::wayland

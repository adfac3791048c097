/*
 * Holds what all X11 panels share and reports compositor capabilities. The constructor picks the
 * visual and colormap once, loads the grain image, and starts a CompositorWatch. Everything panels
 * need lives in the shared PanelShared, so panels can outlive the host. A capability change
 * repaints or resnaps every listed panel at once, then posts the outside callback to a later loop
 * turn.
 */
#include "backends/x11/X11PanelHost.h"

#include "backends/pixels/LayerStack.h"
#include "backends/x11/X11Panel.h"

namespace nimbra::x11 {
namespace {

// With an id, returns that exact visual at the depth; without one, the first TrueColor visual at
// that depth; nullptr when none matches.
xcb_visualtype_t* findVisual(const xcb_screen_t& screen, std::uint8_t depth,
                             std::optional<xcb_visualid_t> id) {
  for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0; xcb_depth_next(&d)) {
    if (d.data->depth != depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      if (id ? v.data->visual_id == *id : v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
        return v.data;
    }
  }
  return nullptr;
}

// Prefers a 32-bit TrueColor visual with its own colormap. A refused colormap falls back to the
// root visual and default colormap. A null root visual makes every panel fail to create.
void chooseVisual(PanelShared& shared) {
  X11Connection& conn = shared.conn;
  const xcb_screen_t& screen = conn.screen();
  if (xcb_visualtype_t* argb = findVisual(screen, 32, std::nullopt)) {
    const xcb_colormap_t colormap = xcb_generate_id(conn.raw());
    const auto cookie = xcb_create_colormap_checked(conn.raw(), XCB_COLORMAP_ALLOC_NONE, colormap,
                                                    conn.root(), argb->visual_id);
    if (requestSucceeded(conn, cookie)) {
      shared.visual = argb;
      shared.depth = 32;
      shared.colormap = colormap;
      return;
    }
  }
  shared.visual = findVisual(screen, screen.root_depth, screen.root_visual);
  shared.depth = screen.root_depth;
  shared.colormap = screen.default_colormap;
}

}  // namespace

X11PanelHost::X11PanelHost(X11Connection& conn, MainLoop& loop,
                           const std::filesystem::path& resources,
                           std::function<Rect(const Rect&)> toRoot)
    : shared_(std::make_shared<PanelShared>(PanelShared{conn, loop})) {
  chooseVisual(*shared_);
  shared_->toRoot = std::move(toRoot);
  const auto grainPath = resources / "NimbraSandGrain.png";
  shared_->grain = pixels::loadGrain(grainPath);
  watch_ = std::make_unique<CompositorWatch>(conn, [this] { capabilitiesChanged(); });
  // The lambda holds a raw watch pointer, so alive_ guards it: once the host is destroyed panels
  // receive {false, none} instead of reaching a freed watch.
  shared_->capabilities = [watch = watch_.get(), alive = std::weak_ptr<bool>(alive_)] {
    return alive.lock() ? watch->capabilities() : PanelCapabilities{false, BlurSupport::none};
  };
}

X11PanelHost::~X11PanelHost() {
  // Panels that outlive the host keep the colormap; the server frees it
  // with the connection.
  alive_.reset();
}

PanelCapabilities X11PanelHost::capabilities() const { return watch_->capabilities(); }

std::unique_ptr<Panel> X11PanelHost::createPanel(const PanelSpec& spec) {
  return std::make_unique<X11Panel>(shared_, spec);
}

void X11PanelHost::onCapabilitiesChanged(std::function<void()> callback) {
  onCapabilitiesChanged_ = std::move(callback);
}

void X11PanelHost::capabilitiesChanged() {
  // Panels repaint synchronously; the outside callback only runs on a later loop turn and only
  // while the host lives.
  for (X11Panel* panel : shared_->panels) panel->refresh();
  std::weak_ptr<bool> alive = alive_;
  shared_->loop.post([this, alive] {
    if (alive.lock() && onCapabilitiesChanged_) onCapabilitiesChanged_();
  });
}

}  // namespace nimbra::x11

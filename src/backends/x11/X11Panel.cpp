/*
 * Creates, labels, stacks and paints one backdrop window on the root, and keeps its blurred
 * snapshot of the covered screen area. The constructor rounds the frame to whole root pixels and
 * creates the window only when that rectangle fits X geometry and the host found a visual. A
 * refused creation leaves window_ at XCB_NONE, which every public method checks first. Live panels
 * sit in shared_->panels in creation order, which orderBelow uses to chain panels under one frame.
 * show() is the only path that maps the window: it captures while still unmapped, maps, then
 * repaints.
 */
#include "backends/x11/X11Panel.h"

#include <cairo-xcb.h>
#include <unistd.h>
#include <xcb/shape.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "backends/x11/BlurHints.h"
#include "backends/x11/CutoutMask.h"
#include "backends/pixels/GlassLook.h"
#include "backends/x11/PanelPainter.h"

namespace nimbra::x11 {
namespace {

using pixels::glassLook;

// _NET_WM_DESKTOP value that puts the panel on every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;

// Rounds the edges rather than the size, so neighbouring panels meet without gaps: x 10.4 and
// width 20.3 give x 10, right edge round(30.7) = 31, width 21.
Rect wholePixels(const Rect& r) {
  const double x = std::round(r.x);
  const double y = std::round(r.y);
  return Rect{x, y, std::round(r.x + r.width) - x, std::round(r.y + r.height) - y};
}

// Rejects what create() could not send: position and size are cast to int16 and uint16 there, and
// a zero size is refused by CreateWindow; the 32767 bound keeps every cast in range.
bool fitsX(const Rect& r) {
  constexpr double limit = 32767;
  return r.isFinite() && r.width >= 1 && r.height >= 1 && r.width <= limit && r.height <= limit &&
         std::fabs(r.x) <= limit && std::fabs(r.y) <= limit;
}

}  // namespace

// Returns false without blocking forever when the barrier reply never comes, for example on a lost
// connection; the checked request's pending result is then discarded so it is not kept.
bool requestSucceeded(X11Connection& conn, xcb_void_cookie_t cookie) {
  // A reply to a later request means the server has handled this one too;
  // after it, the check below no longer waits.
  const auto sync = xcb_get_input_focus(conn.raw());
  if (!conn.await<xcb_get_input_focus_reply_t>(sync.sequence)) {
    xcb_discard_reply(conn.raw(), cookie.sequence);
    return false;
  }
  xcb_generic_error_t* error = xcb_request_check(conn.raw(), cookie);
  // Only whether the pointer was null is read after the free.
  std::free(error);
  return error == nullptr;
}

// Registration in the panel list and event subscriptions happen only for a real window, so the
// host never refreshes or chains a failed panel.
X11Panel::X11Panel(std::shared_ptr<PanelShared> shared, const PanelSpec& spec)
    : shared_(std::move(shared)), spec_(spec) {
  area_ = wholePixels(shared_->toRoot(spec.frame));
  if (fitsX(area_) && shared_->visual) create();
  if (window_ == XCB_NONE) return;
  shared_->panels.push_back(this);
  describe();
  listen();
}

X11Panel::~X11Panel() { close(); }

void X11Panel::create() {
  xcb_connection_t* c = shared_->conn.raw();
  const xcb_window_t id = xcb_generate_id(c);
  std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  if (!spec_.ignoresMouse) events |= XCB_EVENT_MASK_BUTTON_PRESS;
  // Value order follows the mask bits.
  const std::uint32_t values[] = {0, 0, 1, events, shared_->colormap};
  // Background and border pixel 0, override-redirect on, and the colormap the host created for
  // this visual's depth.
  const auto cookie = xcb_create_window_checked(
      c, shared_->depth, id, shared_->conn.root(), static_cast<std::int16_t>(area_.x),
      static_cast<std::int16_t>(area_.y), static_cast<std::uint16_t>(area_.width),
      static_cast<std::uint16_t>(area_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      shared_->visual->visual_id,
      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
          XCB_CW_COLORMAP,
      values);
  // window_ is set only after the server accepted the request, so a refused id never becomes the
  // panel's number.
  if (!requestSucceeded(shared_->conn, cookie)) return;
  window_ = id;
  surface_.reset(cairo_xcb_surface_create(
      c, window_, shared_->visual, static_cast<int>(area_.width), static_cast<int>(area_.height)));
  // SET with zero rectangles makes the input region empty while the bounding shape stays whole.
  if (spec_.ignoresMouse) {
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         window_, 0, 0, 0, nullptr);
  }
}

void X11Panel::describe() {
  X11Connection& conn = shared_->conn;
  xcb_connection_t* c = conn.raw();
  const auto text = [&](xcb_atom_t property, xcb_atom_t type, const std::string& value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, property, type, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
  };
  const auto cardinal = [&](const char* property, std::uint32_t value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, conn.atom(property), XCB_ATOM_CARDINAL,
                        32, 1, &value);
  };
  const auto atoms = [&](const char* property, const std::vector<xcb_atom_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, conn.atom(property), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
  };
  // Every atom name used below is interned here in one call before the helpers look them up by
  // name.
  conn.internAtoms({"_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
                    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                    "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                    "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_DESKTOP", "_KDE_NET_WM_BLUR_BEHIND_REGION",
                    "_NIMBRA_BLUR"});
  if (!spec_.title.empty()) {
    // Titles are ASCII, so the Latin-1 WM_NAME carries the same bytes.
    text(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, spec_.title);
    text(conn.atom("_NET_WM_NAME"), conn.atom("UTF8_STRING"), spec_.title);
  }
  // WM_CLASS holds two NUL-terminated strings, instance then class; the explicit length 29 keeps
  // both NULs, which construction from a C string would cut off at the first.
  text(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("brisval-nimbra\0BrisvalNimbra\0", 29));
  cardinal("_NET_WM_PID", static_cast<std::uint32_t>(::getpid()));
  atoms("_NET_WM_WINDOW_TYPE", {conn.atom("_NET_WM_WINDOW_TYPE_NORMAL")});
  std::vector<xcb_atom_t> states;
  // A panel that is neither floating nor on all workspaces gets no _NET_WM_STATE property at all.
  if (spec_.level == PanelLevel::floating) states.push_back(conn.atom("_NET_WM_STATE_ABOVE"));
  if (spec_.allWorkspaces) {
    for (const char* s :
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
      states.push_back(conn.atom(s));
    }
    cardinal("_NET_WM_DESKTOP", kAllDesktops);
  }
  if (!states.empty()) atoms("_NET_WM_STATE", states);
  // Nothing here waits for a reply, so the flush is what sends the properties.
  xcb_flush(c);
}

// The connection's event callbacks are shared by all panels, so each handler first filters on
// window_. An Expose with count 0 is the last of a burst, giving one repaint per burst.
void X11Panel::listen() {
  X11Connection& conn = shared_->conn;
  expose_ = conn.onEvent(XCB_EXPOSE, [this](const xcb_generic_event_t& event) {
    const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
    if (e.window == window_ && e.count == 0) repaint();
  });
  map_ = conn.onEvent(XCB_MAP_NOTIFY, [this](const xcb_generic_event_t& event) {
    if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window == window_) mapped_ = true;
  });
  // Someone else may unmap the panel behind the program's back.
  unmap_ = conn.onEvent(XCB_UNMAP_NOTIFY, [this](const xcb_generic_event_t& event) {
    if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == window_) mapped_ = false;
  });
  if (spec_.ignoresMouse) return;
  button_ = conn.onEvent(XCB_BUTTON_PRESS, [this](const xcb_generic_event_t& event) {
    const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
    if (e.event != window_ || (e.detail != 1 && e.detail != 3) || !spec_.onMouseDown) return;
    // The posted task runs on a later loop turn; the weak pointer to alive_ expires with the
    // panel, so a panel destroyed in between is skipped.
    std::weak_ptr<bool> alive = alive_;
    shared_->loop.post([this, alive] {
      if (alive.lock() && spec_.onMouseDown) spec_.onMouseDown();
    });
  });
}

// Climbs QueryTree parents until the parent is the root or none; a window already top-level
// returns itself. A failed query (window gone) or a chain deeper than 16 gives nullopt.
std::optional<xcb_window_t> X11Panel::topLevelFrame(xcb_window_t window) {
  X11Connection& conn = shared_->conn;
  // Frames nest a few levels deep at most; the bound stops a looping answer.
  for (int depth = 0; depth < 16; ++depth) {
    const auto cookie = xcb_query_tree(conn.raw(), window);
    auto reply = conn.await<xcb_query_tree_reply_t>(cookie.sequence);
    if (!reply) return std::nullopt;
    if ((*reply)->parent == conn.root() || (*reply)->parent == XCB_NONE) return window;
    window = (*reply)->parent;
  }
  return std::nullopt;
}

// The panel created just before this one; nullptr for the first panel or one not in the list.
X11Panel* X11Panel::previousPanel() const {
  const auto& all = shared_->panels;
  const auto it = std::find(all.begin(), all.end(), this);
  return it == all.begin() || it == all.end() ? nullptr : *(it - 1);
}

bool X11Panel::orderBelow(WindowNumber anchor) {
  // Window ids are 32-bit, so non-positive or larger anchors are refused before the narrowing
  // cast.
  if (window_ == XCB_NONE || anchor <= 0 || anchor > 0xFFFFFFFFll) return false;
  const auto frame = topLevelFrame(static_cast<xcb_window_t>(anchor));
  if (!frame || *frame == window_) return false;
  xcb_window_t sibling = *frame;
  // Chaining example: panels A then B ordered below frame F: A goes below F, then B finds A
  // visible with belowFrame_ F and goes below A, giving F, A, B from top down.
  if (X11Panel* before = previousPanel();
      before && before->isVisible() && before->belowFrame_ == *frame) {
    sibling = before->window_;
  }
  const std::uint32_t values[] = {sibling, XCB_STACK_MODE_BELOW};
  const auto cookie = xcb_configure_window_checked(
      shared_->conn.raw(), window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
      values);
  // On refusal belowFrame_ and the mapping are left as they were.
  if (!requestSucceeded(shared_->conn, cookie)) return false;
  belowFrame_ = *frame;
  show();
  return true;
}

void X11Panel::orderFront() {
  if (window_ == XCB_NONE) return;
  const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(shared_->conn.raw(), window_, XCB_CONFIG_WINDOW_STACK_MODE, values);
  // Clearing belowFrame_ stops a later panel from chaining under this one.
  belowFrame_ = XCB_NONE;
  show();
}

void X11Panel::show() {
  // A pending resnap would only call show(), which runs now.
  resnap_.cancel();
  if (mapped_) {
    // Already mapped: only the stacking request still needs sending.
    xcb_flush(shared_->conn.raw());
    return;
  }
  // The picture is taken while the panel is still off screen, so it shows
  // what the panel is about to cover.
  if (wantsSnapshot()) {
    picture_ = captureArea(shared_->conn, area_);
    // The old blurred surface is dropped first, so a failed capture leaves none and repaint paints
    // without it.
    snapshot_.reset();
    if (picture_) snapshot_ = blurredSurface(*picture_, glassLook(layers_.glass).blurRadius);
  }
  xcb_map_window(shared_->conn.raw(), window_);
  // Set at once rather than on MapNotify, so repaint below is not skipped.
  mapped_ = true;
  repaint();
}

// Repaints in place unless a snapshot is wanted for a mapped panel that has none. Then the panel
// is unmapped and after kResnapDelay show() captures and maps again; isVisible() stays true
// meanwhile through resnap_.active().
void X11Panel::refresh() {
  if (!mapped_ || !wantsSnapshot() || snapshot_) {
    repaint();
    return;
  }
  xcb_unmap_window(shared_->conn.raw(), window_);
  xcb_flush(shared_->conn.raw());
  mapped_ = false;
  resnap_ = shared_->loop.schedule(kResnapDelay, [this] {
    resnap_.cancel();
    show();
  });
}

void X11Panel::orderOut() {
  if (window_ == XCB_NONE) return;
  // A resnap firing later would map the window again.
  resnap_.cancel();
  xcb_unmap_window(shared_->conn.raw(), window_);
  xcb_flush(shared_->conn.raw());
  mapped_ = false;
  belowFrame_ = XCB_NONE;
  // Dropping both pictures makes the next show() capture afresh.
  picture_.reset();
  snapshot_.reset();
}

// Subscriptions and list membership go before the window, so no handler or host refresh reaches a
// panel without one; the cairo surface is finished before its window is destroyed. A second call,
// including from the destructor, returns at once.
void X11Panel::close() {
  if (window_ == XCB_NONE) return;
  resnap_.cancel();
  expose_ = {};
  button_ = {};
  map_ = {};
  unmap_ = {};
  auto& all = shared_->panels;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (surface_) cairo_surface_finish(surface_.get());
  surface_.reset();
  picture_.reset();
  snapshot_.reset();
  xcb_destroy_window(shared_->conn.raw(), window_);
  xcb_flush(shared_->conn.raw());
  window_ = XCB_NONE;
  mapped_ = false;
}

void X11Panel::applyStyle(const BackdropLayers& layers) {
  if (window_ == XCB_NONE) return;
  // Compared before layers_ is overwritten. When only the radius changed, the kept sharp picture
  // is blurred again instead of capturing anew.
  const bool radiusChanged =
      glassLook(layers.glass).blurRadius != glassLook(layers_.glass).blurRadius;
  layers_ = layers;
  if (!wantsSnapshot()) {
    picture_.reset();
    snapshot_.reset();
  } else if (radiusChanged && picture_) {
    snapshot_ = blurredSurface(*picture_, glassLook(layers_.glass).blurRadius);
  }
  updateBlurHint();
  // refresh() may step the panel off screen when the new style now needs a snapshot that is
  // missing.
  if (mapped_) refresh();
}

bool X11Panel::wantsSnapshot() const {
  // After the host is gone its capabilities report non-translucent, so a panel outliving the host
  // always uses a snapshot.
  return layers_.source == BackdropSource::snapshot || !shared_->capabilities().translucent;
}

void X11Panel::updateBlurHint() {
  setBlurHints(shared_->conn, window_, !layers_.glass.hidden);
}

void X11Panel::repaint() {
  if (!surface_ || !mapped_) return;
  cairo_t* cr = cairo_create(surface_.get());
  // A snapshot is passed to the painter only when wanted and present; the grain image is optional
  // too.
  const bool snapshot = wantsSnapshot() && snapshot_;
  paintPanel(cr, PanelPicture{static_cast<int>(area_.width), static_cast<int>(area_.height),
                              layers_, shared_->grain ? &*shared_->grain : nullptr, snapshot ? snapshot_.get() : nullptr});
  cairo_destroy(cr);
  cairo_surface_flush(surface_.get());
  xcb_flush(shared_->conn.raw());
}

void X11Panel::setOpacity(double opacity) {
  if (window_ == XCB_NONE) return;
  xcb_connection_t* c = shared_->conn.raw();
  const xcb_atom_t property = shared_->conn.atom("_NET_WM_WINDOW_OPACITY");
  // The negated test also sends NaN to the removal branch. Example: 0.5 gives lround(2147483647.5)
  // = 2147483648; negative values are clamped to 0.
  if (!(opacity < 1.0)) {
    xcb_delete_property(c, window_, property);
  } else {
    const double held = opacity > 0.0 ? opacity : 0.0;
    const auto value = static_cast<std::uint32_t>(std::lround(held * 4294967295.0));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, property, XCB_ATOM_CARDINAL, 32, 1, &value);
  }
  xcb_flush(c);
}

void X11Panel::setCutout(const Cutout& cutout) {
  if (window_ == XCB_NONE) return;
  xcb_connection_t* c = shared_->conn.raw();
  const auto w = static_cast<std::uint16_t>(area_.width);
  const auto h = static_cast<std::uint16_t>(area_.height);
  const xcb_pixmap_t mask = xcb_generate_id(c);
  // A depth-1 pixmap the size of the panel; it is cleared to all zero bits before drawCutout marks
  // the shape.
  xcb_create_pixmap(c, 1, mask, window_, w, h);
  // cairo takes a non-const screen pointer; the screen is only read.
  xcb_screen_t* screen = const_cast<xcb_screen_t*>(&shared_->conn.screen());
  cairo_surface_t* bitmap = cairo_xcb_surface_create_for_bitmap(c, screen, mask, w, h);
  cairo_t* cr = cairo_create(bitmap);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  drawCutout(cr, cutout, area_.height);
  cairo_destroy(cr);
  // Finishing sends the drawing to the pixmap before ShapeMask reads it.
  cairo_surface_finish(bitmap);
  cairo_surface_destroy(bitmap);
  xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, mask);
  // ShapeMask turns the bitmap into a region when it runs, so the pixmap can be freed at once.
  xcb_free_pixmap(c, mask);
  xcb_flush(c);
}

}  // namespace nimbra::x11

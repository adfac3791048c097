/*
 * Reports as PanelCapabilities whether a compositing manager owns this screen's _NET_WM_CM_S
 * selection and whether it is KWin. The constructor finds the selection, asks XFixes for owner
 * notifications, and reads the first answer without calling onChanged. Each matching notification
 * reads again and calls onChanged only if the answer differs. read() and isKwin() use blocking
 * round trips: first the selection owner, then its name properties, then the window manager's
 * check window.
 */
#include "backends/x11/CompositorWatch.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace nimbra::x11 {
namespace {

int screenNumber(X11Connection& conn) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(conn.raw()));
  // The screens are walked in setup order until one's root matches the connection's root. With no
  // match, screen 0's selection name is used.
  for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
    if (it.data->root == conn.root()) return i;
  }
  return 0;
}

std::string lowered(const char* text, int length) {
  std::string out(text, static_cast<std::size_t>(std::max(0, length)));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string textProperty(X11Connection& conn, xcb_window_t window, xcb_atom_t property) {
  const auto cookie =
      xcb_get_property(conn.raw(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
  auto reply = conn.await<xcb_get_property_reply_t>(cookie.sequence);
  // Only format-8 values count as text. A failed reply or another format gives an empty string,
  // which never contains "kwin".
  if (!reply || (*reply)->format != 8) return {};
  return lowered(static_cast<const char*>(xcb_get_property_value(reply->get())),
                 xcb_get_property_value_length(reply->get()));
}

}  // namespace

CompositorWatch::CompositorWatch(X11Connection& conn, std::function<void()> onChanged)
    : conn_(conn), onChanged_(std::move(onChanged)) {
  // For screen 1 this is the atom _NET_WM_CM_S1.
  selection_ = conn_.atom("_NET_WM_CM_S" + std::to_string(screenNumber(conn_)));
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_.raw(), &xcb_xfixes_id);
  if (ext && ext->present) {
    // The server answers XFixes requests only after the version is agreed.
    const auto version = xcb_xfixes_query_version(conn_.raw(), 5, 0);
    if (conn_.await<xcb_xfixes_query_version_reply_t>(version.sequence)) {
      xcb_xfixes_select_selection_input(
          conn_.raw(), conn_.root(), selection_,
          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
      // XFixes event codes are offsets from the extension's first event, so this type is only
      // known at run time.
      const auto type = static_cast<std::uint8_t>(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
      notify_ = conn_.onEvent(type, [this](const xcb_generic_event_t& event) {
        const auto& e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (e.selection != selection_) return;
        const PanelCapabilities now = read();
        // A change of owner that keeps the same answer stays silent, for example one non-KWin
        // manager replaced by another.
        if (now == current_) return;
        current_ = now;
        if (onChanged_) onChanged_();
      });
    }
  }
  // The first read comes after the subscription, so a change after this read arrives as a
  // notification.
  current_ = read();
}

PanelCapabilities CompositorWatch::read() {
  if (selection_ == XCB_ATOM_NONE) return {false, BlurSupport::none};
  const auto cookie = xcb_get_selection_owner(conn_.raw(), selection_);
  auto reply = conn_.await<xcb_get_selection_owner_reply_t>(cookie.sequence);
  if (!reply || (*reply)->owner == XCB_WINDOW_NONE) return {false, BlurSupport::none};
  PanelCapabilities capabilities{true, isKwin((*reply)->owner) ? BlurSupport::confirmed : BlurSupport::unconfirmed};
  // The compositor draws _NET_WM_WINDOW_OPACITY without our repainting.
  capabilities.fadesOpacity = true;
  return capabilities;
}

bool CompositorWatch::isKwin(xcb_window_t owner) {
  const xcb_atom_t name = conn_.atom("_NET_WM_NAME");
  const auto says = [&](xcb_window_t w) {
    // WM_CLASS holds instance and class separated by NUL bytes, so searching the whole lowered
    // value finds "kwin" in either part.
    return textProperty(conn_, w, XCB_ATOM_WM_CLASS).find("kwin") != std::string::npos ||
           textProperty(conn_, w, name).find("kwin") != std::string::npos;
  };
  if (says(owner)) return true;
  // KWin composites inside the window manager: its check window names it.
  const auto cookie = xcb_get_property(
      conn_.raw(), 0, conn_.root(), conn_.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
  auto reply = conn_.await<xcb_get_property_reply_t>(cookie.sequence);
  // The property must hold at least one 32-bit window id; a shorter value means no check window is
  // named.
  if (!reply || xcb_get_property_value_length(reply->get()) < 4) return false;
  return says(*static_cast<const xcb_window_t*>(xcb_get_property_value(reply->get())));
}

}  // namespace nimbra::x11

/*
 * Writes or deletes both blur-request properties on a window together, then flushes so the server
 * gets the change without waiting for other requests.
 */
#include "backends/x11/BlurHints.h"

#include <cstdint>

namespace nimbra::x11 {

void setBlurHints(X11Connection& conn, xcb_window_t window, bool blur) {
  const xcb_atom_t kde = conn.atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
  const xcb_atom_t own = conn.atom("_NIMBRA_BLUR");
  if (!blur) {
    xcb_delete_property(conn.raw(), window, kde);
    xcb_delete_property(conn.raw(), window, own);
  } else {
    const std::uint32_t on = 1;
    // The KDE property is written with zero items, which is an empty region.
    xcb_change_property(conn.raw(), XCB_PROP_MODE_REPLACE, window, kde, XCB_ATOM_CARDINAL, 32, 0,
                        nullptr);
    xcb_change_property(conn.raw(), XCB_PROP_MODE_REPLACE, window, own, XCB_ATOM_CARDINAL, 32, 1,
                        &on);
  }
  xcb_flush(conn.raw());
}

}  // namespace nimbra::x11

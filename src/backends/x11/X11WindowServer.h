#pragma once

// The window list and the screens of an X11 desktop.
//
// Implements:
// - onScreenWindows(): the root's children (query_tree, bottom to top,
//   turned front to back), the program's own override-redirect panels
//   included. Each top-level window is mapped to its client, the window
//   carrying WM_STATE (itself or one of its children); the mapping is cached
//   and forgotten on ReparentNotify, MapNotify and DestroyNotify of either.
//   A steady read costs two round trips: the tree, then one batch that sends
//   every attribute, geometry, property and X-Resource request for every
//   window before awaiting the first reply.
// - Record fields: number = the client window (managed windows) or the
//   window itself (unmanaged ones, our panels); owner = the X-Resource
//   extension's process of the client's connection, else _NET_WM_PID;
//   layer as WindowProperties.h maps it (desktop windows left out); alpha =
//   _NET_WM_WINDOW_OPACITY when set; title = _NET_WM_NAME, else WM_NAME;
//   bounds = the size and place (screen space) of the top-level window
//   (the frame, decorations included); role as WindowProperties.h maps it;
//   transientFor = WM_TRANSIENT_FOR. On screen = viewable, not _NET_WM_STATE_HIDDEN, and at least
//   partly inside the root window (window managers park helper windows at
//   -100,-100, above everything).
// - A window that vanishes during the read (an error reply) is left out; a
//   server that does not answer within the time-out gives an empty list.
// - The list is kept and read again only after the server announced a
//   change (a top-level window created, destroyed, mapped, unmapped,
//   reparented, moved, resized or restacked; a property the records show
//   changed on a window of the list, whose property changes this
//   connection takes from the first read of it on), or once it is older
//   than kListMaxAge, so that a change the server did not announce cannot
//   outlive it. An idle desktop is thus read about once a second, however
//   often the program asks. changeCount() lets other readers keep what they
//   derived from the windows in the same way.
// - screens(): RandR 1.5 monitors, the primary first (else the server's
//   first), in screen space (ScreenSpace.h). The visible frame is the
//   monitor cut by _NET_WORKAREA of the current desktop, else the frame.
//   Cached; RandR notifications and _NET_WORKAREA changes refresh the cache
//   and, when the screens differ, call the screens-changed callback.
// - windows(): the same read with hidden and minimised windows kept and the
//   position, kind and flags the other X11 services need.
//
// Not implemented:
// - Clients nested deeper than one window below their frame are taken for
//   unmanaged windows.
// - Struts of single docks are not subtracted, only _NET_WORKAREA.
//
// Threads: reads may come from any thread (the cache is locked); events are
// handled on the main thread.

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Identifiers.h"
#include "platform/WindowServer.h"
#include "backends/x11/WindowProperties.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

// One top-level window as read, in X coordinates.
struct X11Window {
  xcb_window_t number = 0;  // client window, or the window itself
  xcb_window_t frame = 0;   // the root's child holding it
  bool managed = false;     // a client of the window manager (WM_STATE)
  bool viewable = false;
  bool hidden = false;  // _NET_WM_STATE_HIDDEN (minimised, shaded away)
  std::optional<ProcessID> pid;
  WindowKind kind = WindowKind::normal;
  std::optional<int> layer;  // none: left out of the list (the desktop)
  std::optional<double> alpha;
  std::optional<std::string> title;
  bool overrideRedirect = false;
  std::optional<std::string> role;  // a kWindowRole text
  std::optional<xcb_window_t> transientFor;  // WM_TRANSIENT_FOR
  Rect frameRect;          // root coordinates, borders included
  bool insideRoot = true;  // at least partly inside the root window

  bool onScreen() const { return viewable && !hidden && insideRoot && layer.has_value(); }
};

class X11WindowServer final : public WindowServer {
 public:
  explicit X11WindowServer(X11Connection& conn);
  ~X11WindowServer() override;
  X11WindowServer(const X11WindowServer&) = delete;
  X11WindowServer& operator=(const X11WindowServer&) = delete;

  std::vector<RawWindowRecord> onScreenWindows() override;
  std::vector<Screen> screens() override;

  // Every top-level window front to back, hidden ones included; none when
  // the server did not answer in time.
  std::optional<std::vector<X11Window>> windows(Duration timeout = kDefaultReplyTimeout);
  // The primary monitor in X coordinates (the root window without monitors).
  Rect primaryMonitor();
  // Called on the main thread after the screens changed.
  void onScreensChanged(std::function<void()> callback);
  // Called on the main thread after a window of another client appeared,
  // went, moved, was resized or restacked, or changed its title or state
  // (the program's own panels are left out: their changes are the
  // program's own doing).
  void onWindowsChanged(std::function<void()> callback);
  // Changes announced so far; what was derived from the windows stays true
  // while this stays the same (and for at most kListMaxAge).
  std::uint64_t changeCount();

  static constexpr Duration kListMaxAge = std::chrono::seconds(1);

  // Runs between reading the tree and the batch (tests make a window vanish
  // there); while set, every read goes to the server.
  void setAfterTreeReadForTesting(std::function<void()> hook);

 private:
  struct Client {
    xcb_window_t window;
    bool managed;
  };
  struct ScreenCache {
    std::vector<Screen> screens;
    Rect primary;
  };
  // The requests of one read, all sent, none awaited yet.
  struct WindowRequests {
    xcb_window_t top;
    xcb_window_t client;
    bool managed;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_get_property_cookie_t netName, wmName, pid, state, type, opacity, transientFor;
  };
  struct Batch {
    std::vector<WindowRequests> requests;
    std::optional<std::uint64_t> owners;  // the X-Resource query
  };
  std::uint32_t idMask() const;
  std::optional<std::vector<xcb_window_t>> topLevels(Deadline deadline);
  std::map<xcb_window_t, Client> resolveClients(const std::vector<xcb_window_t>& tops,
                                                Deadline deadline);
  Batch sendWindowRequests(const std::vector<xcb_window_t>& tops,
                           const std::map<xcb_window_t, Client>& clients);
  std::optional<std::vector<X11Window>> collectWindows(const Batch& batch, Deadline deadline);
  ScreenCache readScreens();
  void refreshScreens();
  void forget(xcb_window_t window);
  void noteChange(xcb_window_t window);
  void handlePropertyChange(const xcb_property_notify_event_t& event);
  std::optional<std::vector<X11Window>> cachedWindows();
  std::optional<std::vector<X11Window>> readWindows(Duration timeout);
  // Asks for the property changes of the windows in `batch` not yet
  // watched, ahead of the batch's reads, so no change after a read goes
  // unannounced.
  void watchProperties(const std::vector<xcb_window_t>& windows);
  bool isOwnWindow(xcb_window_t window) const;

  X11Connection& conn_;
  bool hasXRes_ = false;
  std::mutex mutex_;
  std::map<xcb_window_t, Client> clients_;  // top-level -> client
  std::uint64_t changes_ = 0;               // changes announced so far
  struct ListCache {
    std::vector<X11Window> windows;  // front to back
    std::uint64_t changes;           // changes_ when the read began
    Deadline expires;
  };
  std::optional<ListCache> list_;
  std::set<xcb_window_t> watched_;  // windows whose property changes we take
  std::function<void()> windowsChanged_;
  std::optional<ScreenCache> screens_;
  std::function<void()> screensChanged_;
  std::function<void()> afterTreeRead_;
  std::vector<Connection> subscriptions_;
};

}  // namespace nimbra::x11

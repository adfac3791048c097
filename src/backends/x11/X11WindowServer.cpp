/*
 * Builds the window list and the screen list of an X11 desktop from batched xcb requests, and
 * keeps both until the server announces a change. A read of the list runs topLevels, then
 * resolveClients, then sendWindowRequests, then collectWindows. These fetch the root's children,
 * then the WM_STATE-carrying client of each (kept in clients_), then every attribute, geometry and
 * property request, all sent before any reply is awaited. The event handlers set up in the
 * constructor count changes through noteChange, which invalidates list_ and drives the
 * windows-changed callback; RandR and root property events refresh screens_. mutex_ guards
 * clients_, changes_, list_, watched_ and screens_, and is released before any callback runs.
 */
#include "backends/x11/X11WindowServer.h"

#include <xcb/randr.h>
#include <xcb/res.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "backends/x11/PropertyReads.h"
#include "backends/x11/ScreenSpace.h"

namespace nimbra::x11 {
namespace {

// The number of 32-bit units asked for list properties such as _NET_WM_STATE and
// _NET_WM_WINDOW_TYPE; a longer list is read only up to its first 64 atoms.
constexpr std::uint32_t kListLongs = 64;

// The X border is drawn on both sides, so a 100×50 window with border_width 2 measures 104×54; x
// and y stay as the geometry reply gives them.
Rect rectOf(const xcb_get_geometry_reply_t& g) {
  const double border = 2.0 * g.border_width;
  return Rect{static_cast<double>(g.x), static_cast<double>(g.y), g.width + border,
              g.height + border};
}

// Rectangles that only touch give none: a spanning x 0..100 and b spanning 100..200 make x0 = x1 =
// 100, and the empty test rejects it.
std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const double x0 = std::max(a.minX(), b.minX());
  const double y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX());
  const double y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// This must run before any read: it interns every atom the reads use, settles the extension
// versions and subscribes to the root's events. hasXRes_ stays false when X-Resource is missing or
// older than 1.2, and then no X-Resource query is ever sent.
X11WindowServer::X11WindowServer(X11Connection& conn) : conn_(conn) {
  auto* c = conn_.raw();
  // Everything a read of the list needs to know comes in two round trips:
  // the extensions' presence rides along with the atoms, then both
  // versions are asked together. The window types are interned here too,
  // or the first window of each type would cost a round trip of its own.
  xcb_prefetch_extension_data(c, &xcb_res_id);
  xcb_prefetch_extension_data(c, &xcb_randr_id);
  conn_.internAtoms({"WM_STATE", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "_NET_WM_STATE",
                     "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL", "_NET_WM_STATE_BELOW",
                     "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_OPACITY", "_NET_WORKAREA",
                     "_NET_CURRENT_DESKTOP", "_NET_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE_NORMAL",
                     "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_SPLASH",
                     "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
                     "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                     "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_MENU",
                     "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                     "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_COMBO",
                     "_NET_WM_WINDOW_TYPE_DND"});
  // A missing extension gives null or a record whose present is false; both leave its version
  // unasked.
  const auto* res = xcb_get_extension_data(c, &xcb_res_id);
  const auto* randr = xcb_get_extension_data(c, &xcb_randr_id);
  std::optional<xcb_res_query_version_cookie_t> resVersion;
  std::optional<xcb_randr_query_version_cookie_t> randrVersion;
  // X-Resource 1.2 brings QueryClientIds, the request sendWindowRequests uses to find a window's
  // process.
  if (res && res->present) resVersion = xcb_res_query_version(c, 1, 2);
  // The server answers monitor requests only to clients that said 1.5.
  if (randr && randr->present) randrVersion = xcb_randr_query_version(c, 1, 5);
  if (resVersion) {
    auto version = conn_.await<xcb_res_query_version_reply_t>(resVersion->sequence);
    hasXRes_ = version && ((*version)->server_major > 1 || (*version)->server_minor >= 2);
  }
  if (randrVersion) {
    conn_.awaitReply(randrVersion->sequence);
    xcb_randr_select_input(
        c, conn_.root(),
        XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
            XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
    // RandR numbers its events from first_event: screen-change notify at offset 0, and at offset 1
    // the generic notify, which carries CRTC, output and resource changes.
    for (int offset : {XCB_RANDR_SCREEN_CHANGE_NOTIFY, XCB_RANDR_NOTIFY}) {
      subscriptions_.push_back(conn_.onEvent(static_cast<std::uint8_t>(randr->first_event + offset),
                                             [this](const auto&) { refreshScreens(); }));
    }
  }
  conn_.selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
  subscriptions_.push_back(conn_.onEvent(XCB_PROPERTY_NOTIFY, [this](const auto& e) {
    handlePropertyChange(reinterpret_cast<const xcb_property_notify_event_t&>(e));
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_REPARENT_NOTIFY, [this](const auto& e) {
    const auto& r = reinterpret_cast<const xcb_reparent_notify_event_t&>(e);
    // A reparented window changes which frame holds which client, so the cached pairing is dropped
    // for the window and for its new parent.
    forget(r.window);
    forget(r.parent);
    noteChange(r.window);
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_MAP_NOTIFY, [this](const auto& e) {
    const auto& m = reinterpret_cast<const xcb_map_notify_event_t&>(e);
    // Unmanaged pairings are remembered only for windows that were not viewable, so a window now
    // mapped is resolved again; it may have become managed.
    forget(m.window);
    if (m.event == conn_.root()) noteChange(m.window);
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_DESTROY_NOTIFY, [this](const auto& e) {
    const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(e);
    forget(d.window);
    if (d.event == conn_.root()) noteChange(d.window);
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_CREATE_NOTIFY, [this](const auto& e) {
    const auto& c = reinterpret_cast<const xcb_create_notify_event_t&>(e);
    // CreateNotify carries the parent where other notifications carry the notified window, so the
    // root is matched through parent.
    if (c.parent == conn_.root()) noteChange(c.window);
  }));
  // These notifications share the layout of their first fields: the window
  // that was told, then the window that changed.
  for (int type :
       {XCB_UNMAP_NOTIFY, XCB_CONFIGURE_NOTIFY, XCB_GRAVITY_NOTIFY, XCB_CIRCULATE_NOTIFY}) {
    subscriptions_.push_back(conn_.onEvent(static_cast<std::uint8_t>(type), [this](const auto& e) {
      const auto& u = reinterpret_cast<const xcb_unmap_notify_event_t&>(e);
      if (u.event == conn_.root()) noteChange(u.window);
    }));
  }
}

X11WindowServer::~X11WindowServer() = default;

// Drops every pairing that involves the window, whether as a frame (the key) or as a client, so
// the next read resolves it from the server.
void X11WindowServer::forget(xcb_window_t window) {
  std::lock_guard lock(mutex_);
  std::erase_if(clients_, [window](const auto& entry) {
    return entry.first == window || entry.second.window == window;
  });
}

// Every change is counted, the program's own windows included, so the kept list goes stale for
// them too; only the callback skips own windows, and it runs after mutex_ is released.
void X11WindowServer::noteChange(xcb_window_t window) {
  {
    std::lock_guard lock(mutex_);
    ++changes_;
  }
  if (windowsChanged_ && !isOwnWindow(window)) windowsChanged_();
}

void X11WindowServer::handlePropertyChange(const xcb_property_notify_event_t& p) {
  if (p.window == conn_.root()) {
    if (p.atom == conn_.atom("_NET_WORKAREA") || p.atom == conn_.atom("_NET_CURRENT_DESKTOP")) {
      refreshScreens();
    }
    return;
  }
  // Only what a record or a window's geometry shows counts as a change.
  for (const char* name : {"WM_STATE", "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_STATE",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_OPACITY", "_NET_FRAME_EXTENTS"}) {
    if (p.atom == conn_.atom(name)) return noteChange(p.window);
  }
  // These two are predefined X atoms, so they are compared directly instead of through conn_.atom.
  if (p.atom == XCB_ATOM_WM_NAME || p.atom == XCB_ATOM_WM_TRANSIENT_FOR) noteChange(p.window);
}

bool X11WindowServer::isOwnWindow(xcb_window_t window) const {
  // The server gives each connection a block of ids: resource_id_base, with the bits of
  // resource_id_mask free. With mask 0x001fffff and base 0x04000000, window 0x04000123 masks to
  // 0x04000000 and belongs to this connection.
  return window != XCB_NONE && (window & ~idMask()) == xcb_get_setup(conn_.raw())->resource_id_base;
}

std::uint64_t X11WindowServer::changeCount() {
  std::lock_guard lock(mutex_);
  return changes_;
}

void X11WindowServer::onWindowsChanged(std::function<void()> callback) {
  windowsChanged_ = std::move(callback);
}

void X11WindowServer::watchProperties(const std::vector<xcb_window_t>& windows) {
  auto* c = conn_.raw();
  // Structure events of top-level windows already arrive through the root's substructure mask;
  // only property changes need asking per window.
  const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  std::lock_guard lock(mutex_);
  for (auto w : windows) {
    // The program's own windows keep the events their owners chose.
    if (isOwnWindow(w) || !watched_.insert(w).second) continue;
    // A window that is gone by now answers with an error nobody needs.
    xcb_discard_reply(c,
                      xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, mask).sequence);
  }
}

std::uint32_t X11WindowServer::idMask() const {
  return xcb_get_setup(conn_.raw())->resource_id_mask;
}

// The root's children in X stacking order, bottom first; none when the query fails or the deadline
// passes.
std::optional<std::vector<xcb_window_t>> X11WindowServer::topLevels(Deadline deadline) {
  auto tree = conn_.await<xcb_query_tree_reply_t>(
      xcb_query_tree(conn_.raw(), conn_.root()).sequence, deadline);
  if (!tree) return std::nullopt;
  const auto* children = xcb_query_tree_children(tree->get());
  return std::vector<xcb_window_t>(children,
                                   children + xcb_query_tree_children_length(tree->get()));
}

// Clients of the top-level windows not in the cache: the window itself when
// it carries WM_STATE, else its first child that does. Two batched rounds.
std::map<xcb_window_t, X11WindowServer::Client> X11WindowServer::resolveClients(
    const std::vector<xcb_window_t>& tops, Deadline deadline) {
  std::map<xcb_window_t, Client> found;
  std::vector<xcb_window_t> unknown;
  {
    std::lock_guard lock(mutex_);
    for (auto t : tops) {
      if (auto it = clients_.find(t); it != clients_.end())
        found.emplace(t, it->second);
      else
        unknown.push_back(t);
    }
  }
  if (unknown.empty()) return found;
  auto* c = conn_.raw();
  const xcb_atom_t wmState = conn_.atom("WM_STATE");
  struct Probe {
    xcb_window_t top;
    xcb_get_property_cookie_t state;
    xcb_query_tree_cookie_t tree;
  };
  std::vector<Probe> probes;
  for (auto t : unknown) {
    // Length 0 is enough: only the reply's type is used, and it is XCB_NONE when the window has no
    // WM_STATE. The tree goes out in the same round, so a frame's children are known without
    // waiting once more.
    probes.push_back(
        {t, xcb_get_property(c, 0, t, wmState, XCB_ATOM_ANY, 0, 0), xcb_query_tree(c, t)});
  }
  // Every answer of the first round is in before the second is sent: a
  // request queued between two waits would go out with a write of its own.
  std::vector<std::pair<xcb_window_t, XcbPtr<xcb_query_tree_reply_t>>> frames;
  for (auto& p : probes) {
    auto state = conn_.await<xcb_get_property_reply_t>(p.state.sequence, deadline);
    auto tree = conn_.await<xcb_query_tree_reply_t>(p.tree.sequence, deadline);
    // A window with WM_STATE is its own managed client; any other becomes a frame whose children
    // are probed. A top whose tree query failed gets no entry, and sendWindowRequests then reads
    // it as its own unmanaged client.
    if (state && (*state)->type != XCB_NONE) {
      found[p.top] = Client{p.top, true};
    } else if (tree) {
      frames.emplace_back(p.top, std::move(*tree));
    }
  }
  std::vector<std::pair<xcb_window_t, std::vector<std::pair<xcb_window_t, std::uint64_t>>>> inner;
  for (const auto& [top, tree] : frames) {
    auto& asks = inner.emplace_back(top, std::vector<std::pair<xcb_window_t, std::uint64_t>>{});
    const auto* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      asks.second.emplace_back(
          kids[i], xcb_get_property(c, 0, kids[i], wmState, XCB_ATOM_ANY, 0, 0).sequence);
    }
  }
  for (auto& [top, asks] : inner) {
    Client client{top, false};
    for (auto& [kid, sequence] : asks) {
      auto state = conn_.await<xcb_get_property_reply_t>(sequence, deadline);
      // The first child in tree order with WM_STATE wins; the replies of later children are still
      // awaited and then ignored.
      if (!client.managed && state && (*state)->type != XCB_NONE) client = Client{kid, true};
    }
    found[top] = client;
  }
  return found;
}

X11WindowServer::Batch X11WindowServer::sendWindowRequests(
    const std::vector<xcb_window_t>& tops, const std::map<xcb_window_t, Client>& clients) {
  auto* c = conn_.raw();
  auto property = [&](xcb_window_t w, const char* name, std::uint32_t longs) {
    return xcb_get_property(c, 0, w, conn_.atom(name), XCB_ATOM_ANY, 0, longs);
  };
  Batch batch;
  std::vector<xcb_window_t> readFrom;
  for (auto t : tops) {
    const auto it = clients.find(t);
    readFrom.push_back(it != clients.end() ? it->second.window : t);
  }
  // Watching before the reads go out means that any property change after the server answers a
  // read still produces an event.
  watchProperties(readFrom);
  std::vector<xcb_res_client_id_spec_t> specs;
  std::set<std::uint32_t> askedClients;
  for (auto t : tops) {
    const auto it = clients.find(t);
    const Client client = it != clients.end() ? it->second : Client{t, false};
    const xcb_window_t w = client.window;
    // Attributes and geometry come from the top-level window, decorations included; the name, pid,
    // state, type, opacity and transient-for properties come from the client.
    batch.requests.push_back(
        {t, w, client.managed, xcb_get_window_attributes(c, t), xcb_get_geometry(c, t),
         property(w, "_NET_WM_NAME", PropertyReads::kTitleLongs),
         xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0,
                          PropertyReads::kTitleLongs),
         property(w, "_NET_WM_PID", 1), property(w, "_NET_WM_STATE", kListLongs),
         property(w, "_NET_WM_WINDOW_TYPE", kListLongs), property(w, "_NET_WM_WINDOW_OPACITY", 1),
         xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1)});
    // One spec per client connection: windows of one connection share w & ~idMask, and the reply
    // maps that base to one process for all of them.
    if (askedClients.insert(w & ~idMask()).second) {
      specs.push_back({w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
    }
  }
  if (hasXRes_ && !specs.empty()) {
    batch.owners =
        xcb_res_query_client_ids(c, static_cast<std::uint32_t>(specs.size()), specs.data())
            .sequence;
  }
  return batch;
}

std::optional<std::vector<X11Window>> X11WindowServer::collectWindows(const Batch& batch,
                                                                      Deadline deadline) {
  std::map<std::uint32_t, ProcessID> pids;  // client base -> process
  if (batch.owners) {
    // An X error on the X-Resource query leaves pids empty and the read goes on; any other
    // failure, such as no answer by the deadline, fails the whole read.
    if (auto ids = conn_.await<xcb_res_query_client_ids_reply_t>(*batch.owners, deadline)) {
      pids = PropertyReads::clientPids(**ids, idMask());
    } else if (ids.error() != ReplyError::error) {
      return std::nullopt;
    }
  }
  const auto& screen = conn_.screen();
  const Rect rootRect{0, 0, static_cast<double>(screen.width_in_pixels),
                      static_cast<double>(screen.height_in_pixels)};
  std::vector<X11Window> out;
  bool answered = true;
  for (const auto& r : batch.requests) {
    auto attributes =
        conn_.await<xcb_get_window_attributes_reply_t>(r.attributes.sequence, deadline);
    auto geometry = conn_.await<xcb_get_geometry_reply_t>(r.geometry.sequence, deadline);
    auto property = [&](xcb_get_property_cookie_t cookie) {
      return conn_.await<xcb_get_property_reply_t>(cookie.sequence, deadline);
    };
    PropertyReads::Replies props{property(r.netName), property(r.wmName), property(r.pid),
                                 property(r.state),   property(r.type),   property(r.opacity),
                                 property(r.transientFor)};
    if (!attributes || !geometry) {
      // A window that went away is left out; silence is a failed read.
      answered = answered && (attributes || attributes.error() == ReplyError::error) &&
                 (geometry || geometry.error() == ReplyError::error);
      continue;
    }
    // The client went away while its frame stays for a moment.
    if (!props.netName && props.netName.error() == ReplyError::error) continue;
    if ((*attributes)->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
    X11Window w{r.client, r.top, r.managed, (*attributes)->map_state == XCB_MAP_STATE_VIEWABLE};
    w.frameRect = rectOf(**geometry);
    w.insideRoot = intersection(w.frameRect, rootRect).has_value();
    w.overrideRedirect = (*attributes)->override_redirect != 0;
    PropertyReads::fill(w, props, conn_);
    // A process found through X-Resource overrides whatever pid fill set, matched by the client's
    // id base.
    if (auto p = pids.find(r.client & ~idMask()); p != pids.end()) w.pid = p->second;
    out.push_back(std::move(w));
  }
  if (!answered) return std::nullopt;
  return out;
}

std::optional<std::vector<X11Window>> X11WindowServer::windows(Duration timeout) {
  // A test hook inside the read wants the read to happen.
  if (!afterTreeRead_) {
    if (auto kept = cachedWindows()) return kept;
  }
  return readWindows(timeout);
}

std::optional<std::vector<X11Window>> X11WindowServer::cachedWindows() {
  std::lock_guard lock(mutex_);
  // A kept list serves only while no change has been counted since its read began and before
  // kListMaxAge has passed.
  if (!list_ || list_->changes != changes_ || std::chrono::steady_clock::now() >= list_->expires) {
    return std::nullopt;
  }
  return list_->windows;
}

std::optional<std::vector<X11Window>> X11WindowServer::readWindows(Duration timeout) {
  // One deadline covers every round trip, so the time-out bounds the whole read rather than each
  // reply.
  const Deadline deadline = deadlineIn(timeout);
  std::uint64_t changesBefore = 0;
  {
    std::lock_guard lock(mutex_);
    // Taken before the tree is read: a change counted from here on, even one the tree already
    // shows, makes this read's list stale at once.
    changesBefore = changes_;
  }
  auto tops = topLevels(deadline);
  if (!tops) return std::nullopt;
  if (afterTreeRead_) afterTreeRead_();
  const auto clients = resolveClients(*tops, deadline);
  auto out = collectWindows(sendWindowRequests(*tops, clients), deadline);
  if (!out) return std::nullopt;
  // query_tree lists bottom to top; reversed, the list runs front to back.
  std::reverse(out->begin(), out->end());
  std::lock_guard lock(mutex_);
  // Remember the clients found; a window shown without one may still be
  // getting its WM_STATE, so only hidden ones are remembered as unmanaged.
  // A read that overlapped a change may have seen the old tree: it
  // remembers nothing, so it cannot undo what was forgotten, and the next
  // read starts afresh.
  if (changes_ == changesBefore) {
    for (const auto& w : *out) {
      if (w.managed || !w.viewable) clients_[w.frame] = Client{w.number, w.managed};
    }
  }
  // Windows no longer listed are no longer watched: the set stays the size
  // of the desktop, and an identifier used again is watched again.
  std::set<xcb_window_t> listed(tops->begin(), tops->end());
  for (const auto& [top, client] : clients) listed.insert(client.window);
  std::erase_if(watched_, [&](xcb_window_t w) { return !listed.contains(w); });
  // Stored even after an overlapping change: tagged with changesBefore, it no longer matches
  // changes_, so cachedWindows will not serve it.
  list_ = ListCache{*out, changesBefore, deadlineIn(kListMaxAge)};
  return out;
}

std::vector<RawWindowRecord> X11WindowServer::onScreenWindows() {
  auto all = windows();
  std::vector<RawWindowRecord> records;
  if (!all) return records;
  const Rect primary = primaryMonitor();
  for (const auto& w : *all) {
    if (!w.onScreen()) continue;
    RawWindowRecord r;
    r.number = static_cast<double>(w.number);
    if (w.pid) r.ownerPID = static_cast<double>(*w.pid);
    r.layer = static_cast<double>(*w.layer);
    if (w.alpha) r.alpha = *w.alpha;
    if (w.title) r.name = *w.title;
    const Rect placed = toScreenSpace(w.frameRect, primary);
    r.bounds = RawBounds{placed.width, placed.height, placed.x, placed.y};
    if (w.role) r.role = *w.role;
    if (w.transientFor) r.transientFor = static_cast<double>(*w.transientFor);
    records.push_back(std::move(r));
  }
  return records;
}

X11WindowServer::ScreenCache X11WindowServer::readScreens() {
  auto* c = conn_.raw();
  const auto& screen = conn_.screen();
  const Rect rootRect{0, 0, static_cast<double>(screen.width_in_pixels),
                      static_cast<double>(screen.height_in_pixels)};
  auto monitorsCookie = xcb_randr_get_monitors(c, conn_.root(), 1);
  // 4 * 64 units: four cardinals (x, y, width, height) per desktop, for up to 64 desktops.
  auto workareaCookie = xcb_get_property(c, 0, conn_.root(), conn_.atom("_NET_WORKAREA"),
                                         XCB_ATOM_CARDINAL, 0, 4 * 64);
  auto desktopCookie = xcb_get_property(c, 0, conn_.root(), conn_.atom("_NET_CURRENT_DESKTOP"),
                                        XCB_ATOM_CARDINAL, 0, 1);
  // All three requests are out before the first wait, so they share one round trip and one
  // deadline.
  const Deadline deadline = deadlineIn(kDefaultReplyTimeout);
  auto monitors = conn_.await<xcb_randr_get_monitors_reply_t>(monitorsCookie.sequence, deadline);
  auto workarea = conn_.await<xcb_get_property_reply_t>(workareaCookie.sequence, deadline);
  auto desktop = conn_.await<xcb_get_property_reply_t>(desktopCookie.sequence, deadline);

  std::vector<Rect> rects;  // X coordinates, primary first
  if (monitors) {
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors->get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
      const Rect r{static_cast<double>(it.data->x), static_cast<double>(it.data->y),
                   static_cast<double>(it.data->width), static_cast<double>(it.data->height)};
      // The primary monitor goes first and the others keep the server's order; without a primary,
      // the server's first monitor leads.
      if (it.data->primary)
        rects.insert(rects.begin(), r);
      else
        rects.push_back(r);
    }
  }
  if (rects.empty()) rects.push_back(rootRect);

  std::optional<Rect> area;
  if (workarea && desktop) {
    // An unreadable current desktop counts as desktop 0; a monitor that misses the work area keeps
    // its whole frame as visible.
    area = PropertyReads::workArea(**workarea, PropertyReads::cardinal(**desktop).value_or(0));
  }
  ScreenCache cache{{}, rects.front()};
  for (const auto& r : rects) {
    const Rect visible = area ? intersection(r, *area).value_or(r) : r;
    cache.screens.push_back(
        Screen{toScreenSpace(r, cache.primary), toScreenSpace(visible, cache.primary)});
  }
  return cache;
}

std::vector<Screen> X11WindowServer::screens() {
  {
    std::lock_guard lock(mutex_);
    // The read runs outside mutex_; two callers arriving together may both read, and each stores
    // its own result.
    if (screens_) return screens_->screens;
  }
  auto fresh = readScreens();
  std::lock_guard lock(mutex_);
  screens_ = fresh;
  return fresh.screens;
}

Rect X11WindowServer::primaryMonitor() {
  // Fills screens_ when it is empty, so the dereference below always finds a value.
  screens();
  std::lock_guard lock(mutex_);
  return screens_->primary;
}

void X11WindowServer::refreshScreens() {
  auto fresh = readScreens();
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    // A refresh that finds the same monitors, work area and primary changes nothing and calls no
    // one.
    changed = !screens_ || screens_->screens != fresh.screens || screens_->primary != fresh.primary;
    screens_ = fresh;
  }
  // Whether a window lies inside the root window may have changed too.
  if (changed) noteChange(XCB_NONE);
  if (changed && screensChanged_) screensChanged_();
}

void X11WindowServer::onScreensChanged(std::function<void()> callback) {
  screensChanged_ = std::move(callback);
}

void X11WindowServer::setAfterTreeReadForTesting(std::function<void()> hook) {
  afterTreeRead_ = std::move(hook);
}

}  // namespace nimbra::x11

/*
 * Follows the running applications, the active window and the stacking order of an X11 desktop,
 * and turns the root's events into WorkspaceEvent announcements run on the MainLoop. Root property
 * events drop the kept snapshot_ or front_ and queue a re-read through later. Structure events and
 * X11WindowServer's callbacks are folded into one stackingChanged or windowsChanged per burst.
 * Every posted task holds a weak_ptr to self_, which the destructor resets, so a task that runs
 * after the workspace is gone does nothing. Besides this, it activates windows through
 * _NET_ACTIVE_WINDOW messages, opens URLs with xdg-open and rings the bell.
 */
#include "backends/x11/X11Workspace.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/res.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "BuildSettings.h"
#include "backends/x11/PropertyReads.h"
#include "platform/TaskLabel.h"

extern char** environ;

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;

// Stacking events closer together than this go out as a single stackingChanged.
constexpr Duration kStackingDebounce = 30ms;
// gone_ holds at most this many ended applications; the oldest falls off first.
constexpr std::size_t kRememberedTerminations = 256;
// EWMH source indication 2: a pager or another tool acting directly for the user.
constexpr std::uint32_t kActivationFromPager = 2;

// A process counts as existing while /proc has its entry. A pid of 0 or below is never looked up,
// and a failed lookup counts as gone, because the error_code overload does not throw.
bool processExists(ProcessID pid) {
  std::error_code error;
  return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid), error);
}

}  // namespace

bool isOpenableURL(const std::string& url) {
  for (const unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::string lower;
  for (const char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(c));
  for (const char* scheme : {"http://", "https://", "file://", "mailto:"}) {
    if (lower.starts_with(scheme) && url.size() > std::string_view(scheme).size()) return true;
  }
  return false;
}

X11Workspace::X11Workspace(X11Connection& conn, X11WindowServer& windows, MainLoop& loop,
                           DesktopApplications applications)
    : conn_(conn),
      windows_(windows),
      loop_(loop),
      applications_(std::move(applications)),
      self_(std::make_shared<X11Workspace*>(this)) {
  conn_.internAtoms({"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW",
                     "WM_CLASS", "_GTK_APPLICATION_ID", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE"});
  conn_.selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
  subscriptions_.push_back(conn_.onEvent(XCB_PROPERTY_NOTIFY, [this](const auto& e) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
    if (p.window != conn_.root()) return;
    if (p.atom == conn_.atom("_NET_CLIENT_LIST")) clientListChanged();
    if (p.atom == conn_.atom("_NET_ACTIVE_WINDOW")) activeChanged();
    if (p.atom == conn_.atom("_NET_CLIENT_LIST_STACKING")) stackingMoved();
  }));
  // The two notifications share the layout of their first fields: the
  // window that was told comes right after the sequence number.
  for (int type : {XCB_MAP_NOTIFY, XCB_UNMAP_NOTIFY}) {
    subscriptions_.push_back(conn_.onEvent(static_cast<std::uint8_t>(type), [this](const auto& e) {
      if (reinterpret_cast<const xcb_map_notify_event_t&>(e).event == conn_.root()) stackingMoved();
    }));
  }
  // A window dragged across the screen sends a ConfigureNotify per step;
  // only those that put it next to another window change the stacking.
  subscriptions_.push_back(conn_.onEvent(XCB_CONFIGURE_NOTIFY, [this](const auto& e) {
    const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
    if (c.event != conn_.root()) return;
    // A window's first ConfigureNotify always counts as a stacking move, since its sibling was not
    // yet known; later ones count only when above_sibling differs.
    auto [it, added] = aboveSibling_.try_emplace(c.window, c.above_sibling);
    if (!added && it->second == c.above_sibling) return;
    it->second = c.above_sibling;
    stackingMoved();
  }));
  subscriptions_.push_back(conn_.onEvent(XCB_DESTROY_NOTIFY, [this](const auto& e) {
    const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(e);
    if (d.event == conn_.root()) aboveSibling_.erase(d.window);
  }));
  // Both callbacks capture this; the destructor replaces them with nullptr.
  windows_.onScreensChanged([this] { announce(WorkspaceEvent::screensChanged); });
  windows_.onWindowsChanged([this] { windowsMoved(); });
  // A failed first read leaves snapshot_ and listed_ empty. applications() then reads on demand,
  // and the first refresh announces every listed application as launched.
  if (auto apps = readApplications()) {
    for (const auto& a : *apps) listed_.push_back(a.app.pid);
    snapshot_ = std::move(*apps);
  }
  active_ = readFront(kDefaultReplyTimeout).owner;
}

// Unhooks from X11WindowServer so its callbacks no longer reach this object, then ends self_ so
// that tasks still queued on the loop find it expired.
X11Workspace::~X11Workspace() {
  windows_.onScreensChanged(nullptr);
  windows_.onWindowsChanged(nullptr);
  self_.reset();
}

// Reads _NET_CLIENT_LIST (up to 4096 windows) and groups its windows by process within one
// deadline; none when the list itself cannot be read.
std::optional<std::vector<X11Workspace::AppRecord>> X11Workspace::readApplications() {
  auto* c = conn_.raw();
  const Deadline deadline = deadlineIn(kDefaultReplyTimeout);
  auto list = conn_.await<xcb_get_property_reply_t>(
      xcb_get_property(c, 0, conn_.root(), conn_.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096)
          .sequence,
      deadline);
  if (!list) return std::nullopt;
  const auto clients = PropertyReads::cardinals(**list);
  struct Asks {
    xcb_window_t window;
    xcb_get_property_cookie_t pid, wmClass, gtkId, type;
  };
  std::vector<Asks> asks;
  std::vector<xcb_res_client_id_spec_t> specs;
  for (const auto w : clients) {
    auto get = [&](const char* name, std::uint32_t longs) {
      return xcb_get_property(c, 0, w, conn_.atom(name), XCB_ATOM_ANY, 0, longs);
    };
    asks.push_back({w, get("_NET_WM_PID", 1), get("WM_CLASS", 256), get("_GTK_APPLICATION_ID", 256),
                    get("_NET_WM_WINDOW_TYPE", 32)});
    specs.push_back({w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
  }
  const std::uint32_t idMask = xcb_get_setup(c)->resource_id_mask;
  std::map<std::uint32_t, ProcessID> pids;
  if (!specs.empty()) {
    auto ids = conn_.await<xcb_res_query_client_ids_reply_t>(
        xcb_res_query_client_ids(c, static_cast<std::uint32_t>(specs.size()), specs.data())
            .sequence,
        deadline);
    // A failed X-Resource query leaves pids empty, and every window falls back to its _NET_WM_PID.
    if (ids) pids = PropertyReads::clientPids(**ids, idMask);
  }
  std::vector<AppRecord> apps;
  for (auto& a : asks) {
    auto pidReply = conn_.await<xcb_get_property_reply_t>(a.pid.sequence, deadline);
    auto classReply = conn_.await<xcb_get_property_reply_t>(a.wmClass.sequence, deadline);
    auto gtkReply = conn_.await<xcb_get_property_reply_t>(a.gtkId.sequence, deadline);
    auto typeReply = conn_.await<xcb_get_property_reply_t>(a.type.sequence, deadline);
    std::optional<ProcessID> pid;
    // X-Resource wins; the window's own _NET_WM_PID claim is used only when that has no answer,
    // and only from 1 to 0x7fffffff.
    if (auto p = pids.find(a.window & ~idMask); p != pids.end())
      pid = p->second;
    else if (pidReply) {
      if (auto v = PropertyReads::cardinal(**pidReply); v && *v > 0 && *v <= 0x7fffffffu) {
        pid = static_cast<ProcessID>(*v);
      }
    }
    // Windows whose process stays unknown are left out of every record.
    if (!pid) continue;
    const auto types =
        typeReply ? PropertyReads::cardinals(**typeReply) : std::vector<std::uint32_t>{};
    // A window with no type, or typed normal or dialog, makes its application regular; windows
    // with only other types leave it accessory unless a sibling window is normal.
    const bool normal =
        types.empty() ||
        std::ranges::find(types, conn_.atom("_NET_WM_WINDOW_TYPE_NORMAL")) != types.end() ||
        std::ranges::find(types, conn_.atom("_NET_WM_WINDOW_TYPE_DIALOG")) != types.end();
    // The windows of one process merge into one record; its identity comes from the first of its
    // windows in the client list.
    auto it = std::ranges::find(apps, *pid, [](const AppRecord& r) { return r.app.pid; });
    if (it == apps.end()) {
      std::optional<std::string> gtkId;
      if (gtkReply) gtkId = PropertyReads::bytes(**gtkReply);
      std::optional<WmClass> wmClass;
      if (classReply) {
        if (auto text = PropertyReads::bytes(**classReply)) wmClass = parseWmClass(*text);
      }
      const auto identity = applications_.identify(gtkId, wmClass);
      RunningApp app{*pid,
                     identity.identifier,
                     identity.name,
                     ActivationPolicy::accessory,
                     !processExists(*pid),
                     identity.icon};
      apps.push_back(AppRecord{app, {}});
      it = std::prev(apps.end());
    }
    it->windows.push_back(a.window);
    if (normal) it->app.policy = ActivationPolicy::regular;
  }
  return apps;
}

std::optional<std::vector<X11Workspace::AppRecord>> X11Workspace::applications() {
  {
    std::lock_guard lock(mutex_);
    if (snapshot_) return snapshot_;
  }
  auto apps = readApplications();
  if (!apps) return std::nullopt;
  std::lock_guard lock(mutex_);
  snapshot_ = apps;
  return apps;
}

// The caller holds mutex_. The newest termination goes to the front, each pid appears at most
// once, and beyond kRememberedTerminations the oldest is dropped.
void X11Workspace::remember(RunningApp app) {
  app.terminated = true;
  std::erase_if(gone_, [&](const RunningApp& a) { return a.pid == app.pid; });
  gone_.push_front(std::move(app));
  if (gone_.size() > kRememberedTerminations) gone_.pop_back();
}

void X11Workspace::refreshApplications() {
  auto apps = readApplications();
  if (!apps) return;
  std::vector<ProcessID> now;
  for (const auto& a : *apps) now.push_back(a.app.pid);
  bool launched = false;
  bool terminated = false;
  {
    std::lock_guard lock(mutex_);
    // A pid new to the list counts as launched and leaves gone_.
    for (const auto pid : now) {
      if (std::ranges::find(listed_, pid) == listed_.end()) {
        launched = true;
        std::erase_if(gone_, [&](const RunningApp& a) { return a.pid == pid; });
      }
    }
    for (const auto pid : listed_) {
      if (std::ranges::find(now, pid) != now.end()) continue;
      terminated = true;
      // What it was called is no longer readable: its windows are gone.
      remember(RunningApp{pid, std::nullopt, std::nullopt, ActivationPolicy::regular, true});
    }
    listed_ = now;
    snapshot_ = std::move(*apps);
  }
  // Announced after mutex_ is released, because announce takes it too.
  if (launched) announce(WorkspaceEvent::applicationLaunched);
  if (terminated) announce(WorkspaceEvent::applicationTerminated);
}

void X11Workspace::clientListChanged() {
  {
    std::lock_guard lock(mutex_);
    // Dropping the snapshot first makes applications() ask the server until the queued refresh
    // stores a new one.
    snapshot_.reset();
  }
  later(applicationsQueued_, &X11Workspace::refreshApplications, "client list read");
}

void X11Workspace::activeChanged() {
  {
    std::lock_guard lock(mutex_);
    front_.reset();
  }
  later(activeQueued_, &X11Workspace::noteActive, "active window read");
}

// Queues work once: while a task is pending, further requests are absorbed. The flag is cleared
// before work runs, so a change during the work queues another pass, and queued is touched only
// after the workspace is known alive.
void X11Workspace::later(bool& queued, void (X11Workspace::*work)(), const char* name) {
  if (queued) return;
  queued = true;
  std::weak_ptr<X11Workspace*> alive = self_;
  loop_.post([alive, &queued, work, name] {
    auto self = alive.lock();
    if (!self) return;
    TaskLabel::name(name);
    queued = false;
    ((*self)->*work)();
  });
}

// The owner gets only the time the window read left, never below zero. The result is kept for
// kListMaxAge, even when no window is active.
X11Workspace::Front X11Workspace::readFront(Duration timeout) {
  const Deadline deadline = deadlineIn(timeout);
  Front front{activeWindow(timeout), std::nullopt};
  if (front.window) {
    const auto left =
        std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
    front.owner = ownerOf(*front.window, std::max(left, Duration::zero()));
  }
  std::lock_guard lock(mutex_);
  front_ = front;
  frontExpires_ = deadlineIn(X11WindowServer::kListMaxAge);
  return front;
}

// Between announcements of _NET_ACTIVE_WINDOW the front stays what was read,
// so a pass asks the server nothing; an unannounced change lasts at most
// until the kept answer expires.
X11Workspace::Front X11Workspace::currentFront(Duration timeout) {
  {
    std::lock_guard lock(mutex_);
    if (front_ && std::chrono::steady_clock::now() < frontExpires_) return *front_;
  }
  return readFront(timeout);
}

std::optional<xcb_window_t> X11Workspace::currentActiveWindow(Duration timeout) {
  return currentFront(timeout).window;
}

// Announces only when the owning process changes to a known one; an owner that becomes unknown
// just updates active_.
void X11Workspace::noteActive() {
  const std::optional<ProcessID> owner = readFront(kDefaultReplyTimeout).owner;
  {
    std::lock_guard lock(mutex_);
    if (owner == active_) return;
    active_ = owner;
  }
  if (owner) announce(WorkspaceEvent::applicationActivated);
}

void X11Workspace::stackingMoved() {
  // The first event schedules an announcement kStackingDebounce later; events while it is pending
  // add nothing.
  if (stackingDebounce_.active()) return;
  std::weak_ptr<X11Workspace*> alive = self_;
  // The task clears its handle before announcing, so an event raised during the announcement
  // schedules the next one.
  stackingDebounce_ = loop_.schedule(kStackingDebounce, [alive] {
    auto self = alive.lock();
    if (!self) return;
    (*self)->stackingDebounce_ = TaskHandle{};
    (*self)->announce(WorkspaceEvent::stackingChanged);
  });
}

// Bursts of changes (a window dragged) go out as one announcement per turn.
void X11Workspace::windowsMoved() {
  if (windowsChangeQueued_) return;
  windowsChangeQueued_ = true;
  std::weak_ptr<X11Workspace*> alive = self_;
  loop_.post([alive] {
    auto self = alive.lock();
    if (!self) return;
    (*self)->windowsChangeQueued_ = false;
    (*self)->announce(WorkspaceEvent::windowsChanged);
  });
}

// None when the property is unset, is zero, or is not read within the time-out.
std::optional<xcb_window_t> X11Workspace::activeWindow(Duration timeout) {
  auto reply = conn_.await<xcb_get_property_reply_t>(
      xcb_get_property(conn_.raw(), 0, conn_.root(), conn_.atom("_NET_ACTIVE_WINDOW"),
                       XCB_ATOM_WINDOW, 0, 1)
          .sequence,
      timeout);
  if (!reply) return std::nullopt;
  auto w = PropertyReads::cardinal(**reply);
  if (!w || *w == XCB_NONE) return std::nullopt;
  return *w;
}

// Both requests go out before either wait, so finding the owner costs one round trip; the
// X-Resource process, matched by the window's client base, wins over _NET_WM_PID.
std::optional<ProcessID> X11Workspace::ownerOf(xcb_window_t window, Duration timeout) {
  auto* c = conn_.raw();
  const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  auto ids = xcb_res_query_client_ids(c, 1, &spec);
  auto claim = xcb_get_property(c, 0, window, conn_.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
  const Deadline deadline = deadlineIn(timeout);
  auto idsReply = conn_.await<xcb_res_query_client_ids_reply_t>(ids.sequence, deadline);
  auto claimReply = conn_.await<xcb_get_property_reply_t>(claim.sequence, deadline);
  const std::uint32_t idMask = xcb_get_setup(c)->resource_id_mask;
  if (idsReply) {
    const auto pids = PropertyReads::clientPids(**idsReply, idMask);
    if (auto it = pids.find(window & ~idMask); it != pids.end()) return it->second;
  }
  if (!claimReply) return std::nullopt;
  auto v = PropertyReads::cardinal(**claimReply);
  if (!v || *v == 0 || *v > 0x7fffffffu) return std::nullopt;
  return static_cast<ProcessID>(*v);
}

std::optional<RunningApp> X11Workspace::frontmostApplication() {
  auto owner = currentFront(kDefaultReplyTimeout).owner;
  if (!owner) return std::nullopt;
  return application(*owner);
}

std::vector<RunningApp> X11Workspace::runningApplications() {
  auto apps = applications();
  std::vector<RunningApp> out;
  if (!apps) return out;
  for (auto& a : *apps) {
    // terminated is checked again on every call, since the snapshot may be older than the
    // process's end.
    a.app.terminated = !processExists(a.app.pid);
    out.push_back(std::move(a.app));
  }
  return out;
}

// Looks in the listed applications first, then at the program itself, which may have no client
// window, then at the remembered ended ones.
std::optional<RunningApp> X11Workspace::application(ProcessID pid) {
  if (auto apps = applications()) {
    for (auto& a : *apps) {
      if (a.app.pid != pid) continue;
      a.app.terminated = !processExists(pid);
      return std::move(a.app);
    }
  }
  if (pid == ownProcessID()) {
    return RunningApp{pid, build::identifier, std::nullopt, ActivationPolicy::accessory, false};
  }
  std::lock_guard lock(mutex_);
  for (const auto& a : gone_) {
    if (a.pid == pid) return a;
  }
  return std::nullopt;
}

bool X11Workspace::activateWindow(xcb_window_t window) {
  // true means the message was sent, not that the window manager acted on it.
  if (window == XCB_NONE || conn_.isLost()) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = conn_.atom("_NET_ACTIVE_WINDOW");
  event.data.data32[0] = kActivationFromPager;
  event.data.data32[1] = conn_.lastEventTime();
  // Sent to the root with the substructure masks, where the window manager takes client messages
  // about the windows it manages; data32[0] is the source indication, data32[1] the timestamp.
  xcb_send_event(conn_.raw(), 0, conn_.root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(conn_.raw());
  return true;
}

bool X11Workspace::activate(ProcessID pid, std::optional<WindowNumber> window) {
  if (window) {
    // A WindowNumber must fit a 32-bit X id above zero.
    if (*window <= 0 || *window > 0xffffffffLL) return false;
    return activateWindow(static_cast<xcb_window_t>(*window));
  }
  auto all = windows_.windows();
  if (!all) return false;
  const X11Window* best = nullptr;
  // The list runs front to back, so the frontmost viewable normal window of the process wins, else
  // the frontmost one at all. With [A hidden, B viewable], A is taken first, B replaces it, and
  // the loop stops.
  for (const auto& w : *all) {
    if (!w.managed || w.pid != pid || w.kind != WindowKind::normal) continue;
    if (!best || (w.viewable && !best->viewable)) best = &w;
    if (best->viewable) break;
  }
  return best && activateWindow(best->number);
}

ProcessID X11Workspace::ownProcessID() { return getpid(); }

std::optional<std::string> X11Workspace::ownBundleIdentifier() { return build::identifier; }

// Each subscription gets a fresh id; the returned Connection removes it, and does nothing once the
// workspace is gone.
Connection X11Workspace::subscribe(WorkspaceEvent event, std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  const int id = nextSubscriber_++;
  // Shared so that announce can copy the callback out and call it without mutex_.
  subscribers_.emplace(
      id, std::pair{event, std::make_shared<std::function<void()>>(std::move(callback))});
  std::weak_ptr<X11Workspace*> alive = self_;
  return Connection([alive, id] {
    if (auto self = alive.lock()) {
      std::lock_guard lock((*self)->mutex_);
      (*self)->subscribers_.erase(id);
    }
  });
}

void X11Workspace::announce(WorkspaceEvent event) {
  // The subscribers of the moment the event happened: one that subscribes
  // before the task runs did not see it happen.
  std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> calls;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : subscribers_) {
      if (entry.first == event) calls.emplace_back(id, entry.second);
    }
  }
  if (calls.empty()) return;
  std::weak_ptr<X11Workspace*> alive = self_;
  loop_.post([alive, calls = std::move(calls)] {
    for (const auto& [id, callback] : calls) {
      // A callback may end the workspace or another subscription; no strong
      // reference is held while one runs.
      {
        auto self = alive.lock();
        if (!self) return;
        std::lock_guard lock((*self)->mutex_);
        // A subscription that ended after the event but before its turn is skipped.
        if (!(*self)->subscribers_.contains(id)) continue;
      }
      (*callback)();
    }
  });
}

bool X11Workspace::openURL(const std::string& url) {
  if (!isOpenableURL(url)) return false;
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The program blocks SIGINT and SIGTERM to read them from a descriptor;
  // the opened handler must start with every signal unblocked and at its
  // default, or it could never be stopped.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without these flags, the mask and the defaults set above are not applied.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  // posix_spawnp looks up xdg-open on PATH; only a failure to start it returns false, and how
  // xdg-open itself fares is not seen.
  const int spawned = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  // A detached thread reaps the child so that it does not linger as a zombie; its exit status is
  // dropped.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

void X11Workspace::beep() {
  // Percent 0 rings at the server's base volume.
  xcb_bell(conn_.raw(), 0);
  xcb_flush(conn_.raw());
}

}  // namespace nimbra::x11

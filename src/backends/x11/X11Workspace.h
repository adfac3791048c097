#pragma once

// Running applications, activation and desktop events of an X11 desktop.
//
// Implements:
// - A running application is a process that owns windows in
//   _NET_CLIENT_LIST (owner as the window list reads it: X-Resource, else
//   _NET_WM_PID), in the order of its first window there. Identifier and
//   name from DesktopApplications.h; policy regular when it owns a normal
//   window, else accessory. The program's own process is always known (the
//   build identifier, accessory unless it shows a normal window).
// - Frontmost: the owner of _NET_ACTIVE_WINDOW.
// - activate(pid, window): a _NET_ACTIVE_WINDOW message (source 2, the last
//   server time seen) for `window`, or for the process's frontmost normal
//   window (shown ones before minimised ones). False when there is none.
// - Launched and terminated: changes of the processes in _NET_CLIENT_LIST.
//   A process that left the list, or whose /proc entry is gone, reads as
//   terminated; the last 256 such processes are remembered so application()
//   still answers for them.
// - Activated: the owner of _NET_ACTIVE_WINDOW changed.
// - Stacking changed: a MapNotify or UnmapNotify of a top-level window, a
//   ConfigureNotify that puts it above another sibling than before (not a
//   mere move or resize), or a change of _NET_CLIENT_LIST_STACKING,
//   debounced: one event 30 ms after the first of a burst.
// - Screens changed: from the window server; capabilities changed: from
//   whoever calls announce() (the panel host).
// - Every event reaches subscribers through the main loop, never inline.
// - openURL(): xdg-open through posix_spawnp with an argument vector (no
//   shell), for http, https, file and mailto links only; the child is
//   reaped by a detached waiter thread.
// - beep(): the X bell.
//
// Not implemented: applications without windows (background services)
// are not listed; the identifier of a Flatpak or Snap sandbox is not read.
//
// The applications are read once and kept until _NET_CLIENT_LIST changes
// (a process that quit is told apart by its /proc entry meanwhile), so a
// look-up per window of a long list costs no round trip.
//
// Threads: everything on the main thread except application(),
// runningApplications() and frontmostApplication(), which only read.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/Workspace.h"
#include "backends/x11/DesktopApplications.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11WindowServer.h"

namespace nimbra::x11 {

// Whether `url` may be handed to xdg-open.
bool isOpenableURL(const std::string& url);

class X11Workspace final : public Workspace {
 public:
  X11Workspace(X11Connection& conn, X11WindowServer& windows, MainLoop& loop,
               DesktopApplications applications = DesktopApplications::fromEnvironment());
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  std::optional<RunningApp> frontmostApplication() override;
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(ProcessID pid) override;
  bool activate(ProcessID pid, std::optional<WindowNumber> window) override;
  ProcessID ownProcessID() override;
  std::optional<std::string> ownBundleIdentifier() override;
  Connection subscribe(WorkspaceEvent event, std::function<void()> callback) override;
  bool announcesWindowChanges() const override { return true; }
  bool openURL(const std::string& url) override;
  void beep() override;

  // Posts `event` to its subscribers.
  void announce(WorkspaceEvent event);
  // The process owning `window` (X-Resource, else _NET_WM_PID).
  std::optional<ProcessID> ownerOf(xcb_window_t window, Duration timeout = kDefaultReplyTimeout);
  // _NET_ACTIVE_WINDOW; none when no window is active.
  std::optional<xcb_window_t> activeWindow(Duration timeout = kDefaultReplyTimeout);
  // The same, as last announced (read again when older than
  // X11WindowServer::kListMaxAge).
  std::optional<xcb_window_t> currentActiveWindow(Duration timeout = kDefaultReplyTimeout);
  // Sends the activation message for `window`.
  bool activateWindow(xcb_window_t window);

 private:
  struct AppRecord {
    RunningApp app;
    std::vector<xcb_window_t> windows;
  };
  std::optional<std::vector<AppRecord>> readApplications();
  // The last read of the client list's applications, read again only after
  // the list changed.
  std::optional<std::vector<AppRecord>> applications();
  void refreshApplications();
  // The root announced a new client list or active window: what was kept
  // is dropped at once, and the list is read again on a later turn, once
  // for a whole burst of announcements (event handling never waits on the
  // server).
  void clientListChanged();
  void activeChanged();
  // Runs `work` on a later turn unless it is queued already.
  void later(bool& queued, void (X11Workspace::*work)(), const char* name);
  // The active window and its owner, kept between announcements.
  struct Front {
    std::optional<xcb_window_t> window;
    std::optional<ProcessID> owner;
  };
  Front readFront(Duration timeout);
  Front currentFront(Duration timeout);
  void noteActive();
  void stackingMoved();
  void windowsMoved();
  void remember(RunningApp app);

  X11Connection& conn_;
  X11WindowServer& windows_;
  MainLoop& loop_;
  DesktopApplications applications_;

  std::mutex mutex_;
  std::vector<ProcessID> listed_;  // processes in the client list
  std::optional<std::vector<AppRecord>> snapshot_;
  std::deque<RunningApp> gone_;      // recently terminated
  std::optional<ProcessID> active_;  // the owner last announced as activated
  std::optional<Front> front_;
  std::chrono::steady_clock::time_point frontExpires_;
  bool windowsChangeQueued_ = false;  // main thread
  bool applicationsQueued_ = false;   // main thread
  bool activeQueued_ = false;         // main thread
  std::map<int, std::pair<WorkspaceEvent, std::shared_ptr<std::function<void()>>>> subscribers_;
  int nextSubscriber_ = 0;
  TaskHandle stackingDebounce_;
  // The window each top-level window last lay directly above (main thread).
  std::unordered_map<xcb_window_t, xcb_window_t> aboveSibling_;
  std::vector<Connection> subscriptions_;
  std::shared_ptr<X11Workspace*> self_;
};

}  // namespace nimbra::x11

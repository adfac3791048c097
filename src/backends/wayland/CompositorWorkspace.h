#pragma once

// Running applications, activation and desktop events of a compositor
// desktop read through its IPC (CompositorWindows.h).
//
// Implements:
// - Applications as CompositorApplications.h reads them, from a fresh read
//   on every list or look-up of the frontmost application, from the last
//   read for application(pid) (a process's windows change rarely; its /proc
//   entry says whether it still runs). The program's own process is known
//   by its identifier (an accessory: its panels are no windows).
// - Frontmost: the owner of the focused window.
// - activate(pid, window): focuses `window`, else the process's frontmost
//   visible window. False when there is none or the compositor refuses.
// - Events: the compositor backend translates its own events into
//   announce() calls, and calls checkProcesses() when windows came or went;
//   the events of one turn reach subscribers together on a later turn of
//   the loop, each once.
// - openURL(): xdg-open through posix_spawnp (no shell), for http, https,
//   file and mailto links only; the child is reaped by a detached thread.
// - beep(): silent (these compositors have no bell).
//
// Not implemented:
// - Moves and resizes are not announced (announcesWindowChanges() is
//   false): readers poll while they need the geometry.
//
// Threads: everything on the main thread except application() and
// frontmostApplication(), which only read through the compositor's IPC.

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "backends/wayland/CompositorWindows.h"
#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/Workspace.h"

namespace nimbra::wayland {

class CompositorWorkspace final : public Workspace {
 public:
  CompositorWorkspace(CompositorIpc& ipc, MainLoop& loop, std::optional<std::string> ownIdentifier,
                      std::string procRoot = "/proc");
  ~CompositorWorkspace() override;

  std::optional<RunningApp> frontmostApplication() override;
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(ProcessID pid) override;
  bool activate(ProcessID pid, std::optional<WindowNumber> window) override;
  ProcessID ownProcessID() override;
  std::optional<std::string> ownBundleIdentifier() override { return ownIdentifier_; }
  [[nodiscard]] Connection subscribe(WorkspaceEvent event, std::function<void()> callback) override;
  bool openURL(const std::string& url) override;
  void beep() override {}

  // Announces `event` on a later turn, with whatever else is pending.
  void announce(WorkspaceEvent event);
  void announce(std::initializer_list<WorkspaceEvent> events) {
    for (const auto e : events) announce(e);
  }
  // Reads the windows and announces launched or terminated when the
  // processes with windows changed since the last check.
  void checkProcesses();
  bool focusWindow(std::int64_t id) { return ipc_.focusWindow(id); }

 private:
  std::optional<CompositorSnapshot> read();
  void flush();

  CompositorIpc& ipc_;
  MainLoop& loop_;
  std::optional<std::string> ownIdentifier_;
  std::string procRoot_;
  std::mutex readMutex_;
  std::optional<CompositorSnapshot> cached_;
  std::set<ProcessID> processes_;
  std::map<WorkspaceEvent, Signal<>> signals_;
  std::set<WorkspaceEvent> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::wayland

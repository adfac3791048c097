#pragma once

// Running applications, activation and desktop events of a sway desktop.
//
// Implements:
// - Applications as SwayApplications.h reads them, from a fresh tree on
//   every list or look-up of the frontmost application, from the last tree
//   read for application(pid) (a process's windows change rarely; its
//   /proc entry says whether it still runs). The program's own process is
//   known by its identifier (an accessory: its panels are no windows).
// - Frontmost: the owner of the focused window.
// - activate(pid, window): `[con_id=N] focus` for `window`, else for the
//   process's frontmost visible window. False when there is none or sway
//   refuses the command.
// - Events, from handleEvent() with the messages of the event socket:
//   window focus -> applicationActivated and stackingChanged; new, close ->
//   windowsChanged and stackingChanged, then launched or terminated when the
//   processes with windows changed; title, move, fullscreen_mode, urgent,
//   mark -> windowsChanged; floating -> windowsChanged and stackingChanged;
//   workspace focus, init, empty, move -> applicationActivated,
//   windowsChanged and stackingChanged. The events of one read of the
//   socket reach subscribers together on a later turn of the loop, each
//   once.
// - openURL(): xdg-open through posix_spawnp (no shell), for http, https,
//   file and mailto links only; the child is reaped by a detached thread.
// - beep(): silent (sway has no bell).
//
// Not implemented:
// - Moves and resizes are not announced by sway (announcesWindowChanges()
//   is false): readers poll while they need the geometry.
// - Screens changed and capabilities changed come from whoever calls
//   announce() (the outputs, the panel host).
//
// Threads: everything on the main thread except application() and
// frontmostApplication(), which only read through the locked IPC socket.

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayWindowServer.h"
#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/Workspace.h"

namespace nimbra::sway {

class SwayWorkspace final : public Workspace {
 public:
  SwayWorkspace(SwayIpc& ipc, SwayWindowServer& windows, MainLoop& loop,
                std::optional<std::string> ownIdentifier, std::string procRoot = "/proc");
  ~SwayWorkspace() override;

  std::optional<RunningApp> frontmostApplication() override;
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(ProcessID pid) override;
  bool activate(ProcessID pid, std::optional<WindowNumber> window) override;
  ProcessID ownProcessID() override;
  std::optional<std::string> ownBundleIdentifier() override { return ownIdentifier_; }
  [[nodiscard]] Connection subscribe(WorkspaceEvent event, std::function<void()> callback) override;
  bool openURL(const std::string& url) override;
  void beep() override {}

  // One message of the event socket (window and workspace events; others
  // are ignored).
  void handleEvent(const Message& message);
  // Announces `event` on a later turn, with whatever else is pending.
  void announce(WorkspaceEvent event);
  // `[con_id=N] focus`; false when sway refuses it.
  bool focusWindow(std::int64_t id);

 private:
  std::optional<SwayTree> tree();
  void checkProcesses();
  void flush();

  SwayIpc& ipc_;
  SwayWindowServer& windows_;
  MainLoop& loop_;
  std::optional<std::string> ownIdentifier_;
  std::string procRoot_;
  std::mutex treeMutex_;
  std::optional<SwayTree> cached_;
  std::set<ProcessID> processes_;
  std::map<WorkspaceEvent, Signal<>> signals_;
  std::set<WorkspaceEvent> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::sway

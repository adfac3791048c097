#pragma once

// Running applications, activation and desktop events of a KWin desktop,
// from the script's reports.
//
// Implements:
// - Applications as KWinApplications.h names them, from the last report.
//   The program's own process is known by its identifier (an accessory).
// - Frontmost: the owner of KWin's active window.
// - activate(pid, window): the script sets KWin's active window to
//   `window`, else to the process's frontmost window. False when there is
//   none. KWin raises the window it activates.
// - Events, from handleReport(), announced (KWin tells of every change, so
//   announcesWindowChanges() is true): added and removed -> windowsChanged
//   and stackingChanged, and launched or terminated when the processes with
//   windows changed; activated -> applicationActivated and stackingChanged;
//   geometry, caption -> windowsChanged; minimized, stacking, start ->
//   windowsChanged and stackingChanged. The events of one turn reach
//   subscribers together on a later turn, each once.
// - openURL(): xdg-open (http, https, file and mailto links only), reaped
//   by a detached thread. beep(): silent.
//
// Threads: application() and frontmostApplication() may be called from any
// thread; everything else on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "backends/kwin/KWinApplications.h"
#include "backends/kwin/KWinWindowServer.h"
#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/Workspace.h"

namespace nimbra::kwin {

class KWinWorkspace final : public Workspace {
 public:
  // `activateWindow` sends KWin's id of a window to be activated.
  KWinWorkspace(KWinWindowServer& windows, MainLoop& loop, std::function<void(const std::string&)> activateWindow,
                std::optional<std::string> ownIdentifier, ApplicationFolders folders);
  ~KWinWorkspace() override;

  std::optional<RunningApp> frontmostApplication() override;
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(ProcessID pid) override;
  bool activate(ProcessID pid, std::optional<WindowNumber> window) override;
  ProcessID ownProcessID() override;
  std::optional<std::string> ownBundleIdentifier() override { return ownIdentifier_; }
  [[nodiscard]] Connection subscribe(WorkspaceEvent event, std::function<void()> callback) override;
  bool announcesWindowChanges() const override { return true; }
  bool openURL(const std::string& url) override;
  void beep() override {}

  // After the window server took the report.
  void handleReport(const KWinSnapshot& snapshot);
  void announce(WorkspaceEvent event);

 private:
  void flush();

  KWinWindowServer& windows_;
  MainLoop& loop_;
  std::function<void(const std::string&)> activateWindow_;
  std::optional<std::string> ownIdentifier_;
  ApplicationFolders folders_;
  std::set<ProcessID> processes_;
  std::map<WorkspaceEvent, Signal<>> signals_;
  std::set<WorkspaceEvent> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::kwin

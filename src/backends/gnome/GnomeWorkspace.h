#pragma once

// Running applications, activation and desktop events of a GNOME session,
// from the extension's reports.
//
// Implements:
// - Applications as GnomeApplications.h reads them, from the last report.
//   The program's own process is known by its identifier.
// - Frontmost: the owner of the focus window.
// - activate(pid, window): the extension activates `window`, else the
//   process's top-most window that is not minimised; false when there is
//   none.
// - Events, from handleChange() with the extension's report (one per frame
//   at most): windows came, went or changed -> windowsChanged and
//   stackingChanged, then launched or terminated when the processes with
//   windows changed; restacked -> stackingChanged; moved or resized ->
//   windowsChanged; focus -> applicationActivated and stackingChanged;
//   monitors -> screensChanged. announcesWindowChanges() is true.
// - openURL(): xdg-open through posix_spawnp (no shell), for http, https,
//   file and mailto links only.
// - beep(): silent.

#include <map>
#include <set>

#include "backends/gnome/GnomeApplications.h"
#include "backends/gnome/GnomeShellClient.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "model/Signal.h"
#include "platform/Workspace.h"

namespace nimbra::gnome {

inline constexpr std::uint32_t kMonitorsChanged = 16;

class GnomeWorkspace final : public Workspace {
 public:
  GnomeWorkspace(GnomeShellClient& client, const GnomeWindowCache& cache,
                 std::optional<std::string> ownIdentifier, ApplicationSources sources);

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

  // After the cache took the extension's report of `what` (ShellChange bits).
  void handleChange(std::uint32_t what);
  void announce(WorkspaceEvent event);

 private:
  GnomeShellClient& client_;
  const GnomeWindowCache& cache_;
  std::optional<std::string> ownIdentifier_;
  ApplicationSources sources_;
  std::set<ProcessID> processes_;
  std::map<WorkspaceEvent, Signal<>> signals_;
};

}  // namespace nimbra::gnome

/*
 * Implements Workspace for KWin on top of the window server's latest view. Application lookups and
 * the frontmost application read that view. Activation resolves a window id and passes it to the
 * activateWindow callback. handleReport maps a report's reason to workspace events. Events collect
 * in pending_ and are emitted by a single posted main-loop task, which is skipped once the
 * destructor has cleared the shared alive_ flag.
 */
#include "backends/kwin/KWinWorkspace.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// Passed to posix_spawnp so xdg-open inherits this process's environment.
extern char** environ;

namespace nimbra::kwin {

KWinWorkspace::KWinWorkspace(KWinWindowServer& windows, MainLoop& loop,
                             std::function<void(const std::string&)> activateWindow,
                             std::optional<std::string> ownIdentifier, ApplicationFolders folders)
    : windows_(windows),
      loop_(loop),
      activateWindow_(std::move(activateWindow)),
      ownIdentifier_(std::move(ownIdentifier)),
      folders_(std::move(folders)) {
  // Seeds the known processes, so the first added or removed report announces only changes against
  // the windows already listed.
  for (const auto& v : windows_.view().windows) processes_.insert(v.window.pid);
}

KWinWorkspace::~KWinWorkspace() { *alive_ = false; }

ProcessID KWinWorkspace::ownProcessID() { return static_cast<ProcessID>(::getpid()); }

std::optional<RunningApp> KWinWorkspace::frontmostApplication() {
  const auto view = windows_.view();
  if (!view.active) return std::nullopt;
  for (const auto& v : view.windows) {
    // The active number is matched against the listed windows; an active window that is not listed
    // gives no frontmost application.
    if (v.number == *view.active) return application(v.window.pid);
  }
  return std::nullopt;
}

std::vector<RunningApp> KWinWorkspace::runningApplications() { return applicationsOf(windows_.view(), folders_); }

std::optional<RunningApp> KWinWorkspace::application(ProcessID pid) {
  // The program's own process is answered without the view, because its panels are filtered out of
  // the view.
  if (pid == ownProcessID()) {
    RunningApp own;
    own.pid = pid;
    own.bundleID = ownIdentifier_;
    own.localizedName = ownIdentifier_;
    own.policy = ActivationPolicy::accessory;
    return own;
  }
  return applicationOf(pid, windows_.view(), folders_);
}

bool KWinWorkspace::activate(ProcessID pid, std::optional<WindowNumber> window) {
  std::string id;
  if (window) {
    id = windows_.idOf(*window);
  } else {
    for (const auto& v : windows_.view().windows) {
      // The view runs front to back, so the first match is the process's frontmost ordinary window
      // that is not minimised.
      if (v.window.pid == pid && v.window.ordinary && !v.window.minimized) {
        id = v.window.id;
        break;
      }
    }
  }
  if (id.empty()) return false;
  activateWindow_(id);
  return true;
}

Connection KWinWorkspace::subscribe(WorkspaceEvent event, std::function<void()> callback) {
  return signals_[event].connect([callback = std::move(callback)] { callback(); });
}

void KWinWorkspace::announce(WorkspaceEvent event) {
  // Only the first event of a turn posts a flush; later ones join the set, where duplicates
  // collapse.
  const bool first = pending_.empty();
  pending_.insert(event);
  if (!first) return;
  loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    const auto a = alive.lock();
    if (a && *a) flush();
  });
}

void KWinWorkspace::flush() {
  // Emptying pending_ before emitting means an announce made by a subscriber posts a new flush
  // rather than being lost.
  const auto events = std::exchange(pending_, {});
  for (const auto event : events) {
    if (const auto it = signals_.find(event); it != signals_.end()) it->second.emit();
  }
}

void KWinWorkspace::handleReport(const KWinSnapshot& snapshot) {
  const auto& why = snapshot.why;
  if (why == "added" || why == "removed") {
    announce(WorkspaceEvent::windowsChanged);
    announce(WorkspaceEvent::stackingChanged);
    std::set<ProcessID> now;
    for (const auto& v : windows_.view().windows) now.insert(v.window.pid);
    // Any number of new pids yields one launched event in the turn, since the set keeps each event
    // once.
    for (const auto pid : now) {
      if (!processes_.contains(pid)) announce(WorkspaceEvent::applicationLaunched);
    }
    for (const auto pid : processes_) {
      if (!now.contains(pid)) announce(WorkspaceEvent::applicationTerminated);
    }
    processes_ = std::move(now);
  } else if (why == "activated") {
    announce(WorkspaceEvent::applicationActivated);
    announce(WorkspaceEvent::stackingChanged);
  } else if (why == "geometry" || why == "caption") {
    announce(WorkspaceEvent::windowsChanged);
  } else {
    announce(WorkspaceEvent::windowsChanged);
    announce(WorkspaceEvent::stackingChanged);
  }
}

bool KWinWorkspace::openURL(const std::string& url) {
  static constexpr std::string_view schemes[] = {"http://", "https://", "file://", "mailto:"};
  bool allowed = false;
  for (const auto scheme : schemes) allowed = allowed || url.starts_with(scheme);
  if (!allowed) return false;
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // The detached thread waits for the child so that it is reaped; openURL does not wait for
  // xdg-open's result.
  std::thread([child] {
    int status = 0;
    ::waitpid(child, &status, 0);
  }).detach();
  return true;
}

}  // namespace nimbra::kwin

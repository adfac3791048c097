/*
 * Answers the Workspace interface from the cached shell snapshot and turns the extension's change
 * bits into workspace events. The constructor records which processes own windows. On each
 * handleChange with kWindowsChanged that set is compared with the new one to report launches and
 * exits, so the cache must hold the new report before handleChange runs. Activation goes back to
 * the shell through the client, and links open through a spawned xdg-open.
 */
#include "backends/gnome/GnomeWorkspace.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// The spawned xdg-open gets the program's environment through environ.
extern char** environ;

namespace nimbra::gnome {

namespace {

// Processes owning at least one listed window, minimised ones included; pid 0 and the backdrop
// entry are left out.
std::set<ProcessID> processesOf(const ShellSnapshot& snapshot) {
  std::set<ProcessID> out;
  for (const auto& w : snapshot.windows.bottomToTop)
    if (w.pid > 0 && w.id != kBackdropEntry) out.insert(static_cast<ProcessID>(w.pid));
  return out;
}

}  // namespace

GnomeWorkspace::GnomeWorkspace(GnomeShellClient& client, const GnomeWindowCache& cache,
                               std::optional<std::string> ownIdentifier, ApplicationSources sources)
    : client_(client),
      cache_(cache),
      ownIdentifier_(std::move(ownIdentifier)),
      sources_(std::move(sources)),
      processes_(processesOf(*cache.get())) {}

std::optional<RunningApp> GnomeWorkspace::frontmostApplication() {
  const auto snapshot = cache_.get();
  // A focus of 0, or an id no longer in the list, gives no frontmost application.
  const auto* focus = findWindow(*snapshot, snapshot->windows.focus);
  if (!focus) return std::nullopt;
  return applicationOf(static_cast<ProcessID>(focus->pid), *snapshot, sources_);
}

std::vector<RunningApp> GnomeWorkspace::runningApplications() {
  return applicationsOf(*cache_.get(), sources_);
}

std::optional<RunningApp> GnomeWorkspace::application(ProcessID pid) {
  // The program's own process is described directly, as an accessory carrying its own identifier,
  // not looked up in the snapshot.
  if (pid == ownProcessID()) {
    RunningApp own;
    own.pid = pid;
    own.bundleID = ownIdentifier_;
    own.policy = ActivationPolicy::accessory;
    return own;
  }
  return applicationOf(pid, *cache_.get(), sources_);
}

bool GnomeWorkspace::activate(ProcessID pid, std::optional<WindowNumber> window) {
  const auto snapshot = cache_.get();
  const ShellWindow* target = nullptr;
  if (window) {
    target = findWindow(*snapshot, static_cast<std::uint64_t>(*window));
    // A window of another process is not activated; the process's own front window is tried
    // instead.
    if (target && static_cast<ProcessID>(target->pid) != pid) target = nullptr;
  }
  if (!target) target = frontWindowOf(*snapshot, pid);
  if (!target) return false;
  client_.activate(target->id);
  return true;
}

ProcessID GnomeWorkspace::ownProcessID() { return static_cast<ProcessID>(::getpid()); }

Connection GnomeWorkspace::subscribe(WorkspaceEvent event, std::function<void()> callback) {
  // The event's signal is created on first subscription; announce never creates one, so events
  // nobody subscribed to cost nothing.
  return signals_[event].connect([callback = std::move(callback)] { callback(); });
}

void GnomeWorkspace::announce(WorkspaceEvent event) {
  if (const auto it = signals_.find(event); it != signals_.end()) it->second.emit();
}

void GnomeWorkspace::handleChange(std::uint32_t what) {
  if (what & kFocusChanged) announce(WorkspaceEvent::applicationActivated);
  if (what & (kWindowsChanged | kGeometryChanged)) announce(WorkspaceEvent::windowsChanged);
  if (what & (kWindowsChanged | kStackingChanged | kFocusChanged)) announce(WorkspaceEvent::stackingChanged);
  if (what & kMonitorsChanged) announce(WorkspaceEvent::screensChanged);
  // Only window arrivals or departures can change the set of processes; a retitle also sets this
  // bit, but then both loops find nothing new.
  if (!(what & kWindowsChanged)) return;
  auto now = processesOf(*cache_.get());
  bool launched = false;
  bool terminated = false;
  // With processes_ {10,20} and now {20,30}, 30 is new and 10 is gone, so launched fires first and
  // terminated after it.
  for (auto pid : now) launched = launched || !processes_.contains(pid);
  for (auto pid : processes_) terminated = terminated || !now.contains(pid);
  processes_ = std::move(now);
  if (launched) announce(WorkspaceEvent::applicationLaunched);
  if (terminated) announce(WorkspaceEvent::applicationTerminated);
}

bool GnomeWorkspace::openURL(const std::string& url) {
  // The prefixes are compared case-sensitively; any other link returns false without spawning.
  static constexpr std::string_view schemes[] = {"http://", "https://", "file://", "mailto:"};
  bool allowed = false;
  for (const auto scheme : schemes) allowed = allowed || url.starts_with(scheme);
  if (!allowed) return false;
  std::string program = "xdg-open";
  std::string argument = url;
  // posix_spawnp takes non-const char*, so the strings are copied into locals whose buffers
  // outlive the call.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // A detached thread reaps the child so it does not linger as a zombie. The result is true once
  // the spawn succeeds, whatever xdg-open later exits with.
  std::thread([child] {
    int status = 0;
    ::waitpid(child, &status, 0);
  }).detach();
  return true;
}

}  // namespace nimbra::gnome

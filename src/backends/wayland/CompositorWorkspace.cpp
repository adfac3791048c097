/*
 * Serves the workspace for any compositor behind CompositorIpc. Each read() fetches a snapshot and
 * copies it into cached_ under readMutex_ for application(pid); frontmost, running applications
 * and activate() read fresh. announce() gathers events in pending_ and posts one flush() per batch
 * to the main loop, guarded by the alive_ flag, and checkProcesses() compares pids with windows
 * against processes_ to announce launches and terminations.
 */
#include "backends/wayland/CompositorWorkspace.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "backends/wayland/CompositorApplications.h"

extern char** environ;

namespace nimbra::wayland {
namespace {

std::set<ProcessID> processesOf(const CompositorSnapshot& snapshot) {
  std::set<ProcessID> pids;
  for (const auto& w : snapshot.windows) {
    if (w.pid) pids.insert(*w.pid);
  }
  return pids;
}

}  // namespace

CompositorWorkspace::CompositorWorkspace(CompositorIpc& ipc, MainLoop& loop,
                                         std::optional<std::string> ownIdentifier,
                                         std::string procRoot)
    : ipc_(ipc),
      loop_(loop),
      ownIdentifier_(std::move(ownIdentifier)),
      procRoot_(std::move(procRoot)) {
  // Baseline for checkProcesses(); if this read fails, every process with a window is later
  // announced as launched.
  if (const auto t = read()) processes_ = processesOf(*t);
}

// Posted flushes see the flag false or expired and skip flush().
CompositorWorkspace::~CompositorWorkspace() { *alive_ = false; }

std::optional<CompositorSnapshot> CompositorWorkspace::read() {
  auto snapshot = ipc_.readWindows();
  if (!snapshot) return std::nullopt;
  // Only the cache assignment is locked, not the IPC read.
  std::lock_guard lock(readMutex_);
  cached_ = *snapshot;
  return snapshot;
}

ProcessID CompositorWorkspace::ownProcessID() { return static_cast<ProcessID>(::getpid()); }

std::optional<RunningApp> CompositorWorkspace::frontmostApplication() {
  const auto t = read();
  if (!t || !t->focused) return std::nullopt;
  for (const auto& w : t->windows) {
    // A focused window without a pid, or a focused id not in the list, gives none.
    if (w.id == *t->focused && w.pid) return applicationOf(*w.pid, *t, procRoot_);
  }
  return std::nullopt;
}

std::vector<RunningApp> CompositorWorkspace::runningApplications() {
  const auto t = read();
  return t ? applicationsOf(*t, procRoot_) : std::vector<RunningApp>{};
}

std::optional<RunningApp> CompositorWorkspace::application(ProcessID pid) {
  std::optional<CompositorSnapshot> t;
  {
    std::lock_guard lock(readMutex_);
    t = cached_;
  }
  // Reads anew only when no snapshot was ever cached.
  if (!t) t = read();
  if (pid == ownProcessID()) {
    RunningApp own;
    own.pid = pid;
    own.bundleID = ownIdentifier_;
    own.localizedName = ownIdentifier_;
    own.policy = ActivationPolicy::accessory;
    return own;
  }
  // With no snapshot an empty one is used, so a live process comes back as an accessory named from
  // its comm file.
  return applicationOf(pid, t.value_or(CompositorSnapshot{}), procRoot_);
}

bool CompositorWorkspace::activate(ProcessID pid, std::optional<WindowNumber> window) {
  // The given window is focused without checking that it belongs to `pid`.
  if (window) return focusWindow(*window);
  const auto t = read();
  if (!t) return false;
  // Snapshots list visible windows first, front to back.
  for (const auto& w : t->windows) {
    // Windows without a pid never match; the first match is the frontmost.
    if (w.pid == pid) return focusWindow(w.id);
  }
  return false;
}

Connection CompositorWorkspace::subscribe(WorkspaceEvent event, std::function<void()> callback) {
  return signals_[event].connect([callback = std::move(callback)] { callback(); });
}

void CompositorWorkspace::announce(WorkspaceEvent event) {
  // Only the event that makes pending_ non-empty posts; later ones join that batch, each kept
  // once.
  const bool first = pending_.empty();
  pending_.insert(event);
  if (!first) return;
  loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    const auto a = alive.lock();
    if (a && *a) flush();
  });
}

void CompositorWorkspace::flush() {
  // Emptied before emitting, so an announce() from a subscriber starts a new batch with its own
  // post.
  const auto events = std::exchange(pending_, {});
  for (const auto event : events) {
    // Events nobody subscribed to are dropped; the rest fire in set order.
    if (const auto it = signals_.find(event); it != signals_.end()) it->second.emit();
  }
}

void CompositorWorkspace::checkProcesses() {
  const auto t = read();
  if (!t) return;
  auto now = processesOf(*t);
  for (const auto pid : now) {
    // pending_ merges repeats: two new processes give one applicationLaunched.
    if (!processes_.contains(pid)) announce(WorkspaceEvent::applicationLaunched);
  }
  for (const auto pid : processes_) {
    if (!now.contains(pid)) announce(WorkspaceEvent::applicationTerminated);
  }
  // Replaced only after both comparisons, which need the old set.
  processes_ = std::move(now);
}

bool CompositorWorkspace::openURL(const std::string& url) {
  static constexpr std::string_view schemes[] = {"http://", "https://", "file://", "mailto:"};
  bool allowed = false;
  for (const auto scheme : schemes) allowed = allowed || url.starts_with(scheme);
  if (!allowed) return false;
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // No shell: the URL is one argument; nonzero means nothing was started.
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Reaps the child so it does not stay a zombie; true means only that xdg-open started.
  std::thread([child] {
    int status = 0;
    ::waitpid(child, &status, 0);
  }).detach();
  return true;
}

}  // namespace nimbra::wayland

/*
 * Answers application, activation and URL requests for a sway desktop, and turns sway's window and
 * workspace events into batched WorkspaceEvents. Every tree() call sends GET_TREE and copies the
 * parsed tree into cached_ under treeMutex_; application(pid) reads that copy and only reads anew
 * when none exists yet. handleEvent() feeds announce(), which gathers events in pending_ and posts
 * one flush() per batch to the main loop; the alive_ flag stops a posted flush after destruction.
 * processes_ holds the pids that had windows at the last check, so new and close events can report
 * launches and terminations.
 */
#include "backends/sway/SwayWorkspace.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "backends/sway/SwayApplications.h"

// The environment handed to the spawned xdg-open, so it inherits this process's variables.
extern char** environ;

namespace nimbra::sway {
namespace {

// A criteria command that focuses one container: id 42 gives "[con_id=42] focus".
std::string commandFor(std::int64_t id) { return "[con_id=" + std::to_string(id) + "] focus"; }

// run_command answers with one result per command.
bool commandSucceeded(const std::string& reply) {
  // With exceptions off, malformed JSON parses to a discarded value, which is not an array, so bad
  // replies count as failure.
  const auto results = nlohmann::json::parse(reply, nullptr, false);
  // An empty result array is a failure too, so a reply must confirm at least one command.
  if (!results.is_array() || results.empty()) return false;
  for (const auto& r : results) {
    // A result without a "success" key reads as false, and any one failed result fails the whole
    // reply.
    if (!r.is_object() || r.value("success", false) != true) return false;
  }
  return true;
}

// Windows without a pid are skipped, and a process with several windows appears once.
std::set<ProcessID> processesOf(const SwayTree& tree) {
  std::set<ProcessID> pids;
  for (const auto& w : tree.windows) {
    if (w.pid) pids.insert(*w.pid);
  }
  return pids;
}

}  // namespace

SwayWorkspace::SwayWorkspace(SwayIpc& ipc, SwayWindowServer& windows, MainLoop& loop,
                             std::optional<std::string> ownIdentifier, std::string procRoot)
    : ipc_(ipc),
      windows_(windows),
      loop_(loop),
      ownIdentifier_(std::move(ownIdentifier)),
      procRoot_(std::move(procRoot)) {
  // Sets the baseline so the first checkProcesses() reports only real changes; if this read fails,
  // processes_ stays empty and every process with a window is later announced as launched.
  if (const auto t = tree()) processes_ = processesOf(*t);
}

// Flushes already posted to the loop hold only a weak_ptr to this flag, so they find it false (or
// expired) and skip flush().
SwayWorkspace::~SwayWorkspace() { *alive_ = false; }

std::optional<SwayTree> SwayWorkspace::tree() {
  auto reply = ipc_.request(message::getTree);
  if (!reply) return std::nullopt;
  auto parsed = parseTree(*reply);
  if (!parsed) return std::nullopt;
  // Only the cache assignment is locked; the request itself runs before the lock is taken.
  std::lock_guard lock(treeMutex_);
  cached_ = *parsed;
  // cached_ got a copy above, so the parsed tree can be moved out to the caller.
  return std::move(*parsed);
}

ProcessID SwayWorkspace::ownProcessID() { return static_cast<ProcessID>(::getpid()); }

std::optional<RunningApp> SwayWorkspace::frontmostApplication() {
  const auto t = tree();
  if (!t || !t->focused) return std::nullopt;
  for (const auto& w : t->windows) {
    // A focused window without a pid yields no application, as does a focused id missing from the
    // window list.
    if (w.id == *t->focused && w.pid) return applicationOf(*w.pid, *t, procRoot_);
  }
  return std::nullopt;
}

std::vector<RunningApp> SwayWorkspace::runningApplications() {
  const auto t = tree();
  return t ? applicationsOf(*t, procRoot_) : std::vector<RunningApp>{};
}

std::optional<RunningApp> SwayWorkspace::application(ProcessID pid) {
  std::optional<SwayTree> t;
  {
    std::lock_guard lock(treeMutex_);
    // Copies the cache under the lock so the rest of the look-up runs without holding it.
    t = cached_;
  }
  // A fresh read happens only when no tree was ever cached; after that the cache may be older than
  // the latest events.
  if (!t) t = tree();
  // The program's own process is answered from its identifier as an accessory, whatever the tree
  // holds for it.
  if (pid == ownProcessID()) {
    RunningApp own;
    own.pid = pid;
    own.bundleID = ownIdentifier_;
    own.localizedName = ownIdentifier_;
    own.policy = ActivationPolicy::accessory;
    return own;
  }
  // When neither the cache nor a read gave a tree, an empty tree is passed instead.
  return applicationOf(pid, t.value_or(SwayTree{}), procRoot_);
}

bool SwayWorkspace::focusWindow(std::int64_t id) {
  const auto reply = ipc_.request(message::runCommand, commandFor(id));
  // False when the request fails (no reply) or when any command result is unsuccessful.
  return reply && commandSucceeded(*reply);
}

bool SwayWorkspace::activate(ProcessID pid, std::optional<WindowNumber> window) {
  // A given window is focused directly; it is not checked against `pid`.
  if (window) return focusWindow(*window);
  const auto t = tree();
  if (!t) return false;
  // The tree lists visible windows first, front to back.
  for (const auto& w : t->windows) {
    // w.pid is optional, so windows without a pid never compare equal and are skipped; the first
    // match is the one focused.
    if (w.pid == pid) return focusWindow(w.id);
  }
  return false;
}

Connection SwayWorkspace::subscribe(WorkspaceEvent event, std::function<void()> callback) {
  // signals_[event] creates the signal on the first subscription for that event.
  return signals_[event].connect([callback = std::move(callback)] { callback(); });
}

void SwayWorkspace::announce(WorkspaceEvent event) {
  // Only the event that makes pending_ non-empty posts a flush; later ones before it join the same
  // batch, and the set keeps each event once. A window focus event announces two events but posts
  // one flush.
  const bool first = pending_.empty();
  pending_.insert(event);
  if (!first) return;
  // `this` is captured raw; the weak alive flag is what keeps the callback from touching a
  // destroyed object.
  loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    const auto a = alive.lock();
    if (a && *a) flush();
  });
}

void SwayWorkspace::flush() {
  // pending_ is emptied before any signal fires, so an announce() made by a subscriber starts a
  // new batch and posts its own flush.
  const auto events = std::exchange(pending_, {});
  for (const auto event : events) {
    // Events nobody subscribed to are dropped; the rest fire in the set's order, not the order
    // announced.
    if (const auto it = signals_.find(event); it != signals_.end()) it->second.emit();
  }
}

void SwayWorkspace::checkProcesses() {
  const auto t = tree();
  // On a failed read processes_ is kept, so the next successful check still sees the changes.
  if (!t) return;
  auto now = processesOf(*t);
  for (const auto pid : now) {
    // Each new pid announces, but pending_ merges them: two processes appearing together give one
    // applicationLaunched.
    if (!processes_.contains(pid)) announce(WorkspaceEvent::applicationLaunched);
  }
  for (const auto pid : processes_) {
    if (!now.contains(pid)) announce(WorkspaceEvent::applicationTerminated);
  }
  // Replaced only after both comparisons, which need the old set.
  processes_ = std::move(now);
}

void SwayWorkspace::handleEvent(const Message& m) {
  // Only window and workspace events are handled; every other message type is ignored.
  if (m.type != event::window && m.type != event::workspace) return;
  const auto body = nlohmann::json::parse(m.payload, nullptr, false);
  // A malformed payload parses to a discarded value, which is not an object, so the event is
  // ignored.
  if (!body.is_object()) return;
  // A missing "change" field gives an empty string, which matches none of the cases below.
  const std::string change = body.value("change", "");
  if (m.type == event::workspace) {
    if (change == "focus" || change == "init" || change == "empty" || change == "move") {
      announce(WorkspaceEvent::applicationActivated);
      announce(WorkspaceEvent::windowsChanged);
      announce(WorkspaceEvent::stackingChanged);
    }
    return;
  }
  if (change == "focus") {
    announce(WorkspaceEvent::applicationActivated);
    announce(WorkspaceEvent::stackingChanged);
  } else if (change == "new" || change == "close") {
    announce(WorkspaceEvent::windowsChanged);
    announce(WorkspaceEvent::stackingChanged);
    // Reads the tree synchronously after announcing, so launch and termination join the same
    // pending batch.
    checkProcesses();
  } else if (change == "floating") {
    announce(WorkspaceEvent::windowsChanged);
    announce(WorkspaceEvent::stackingChanged);
  } else if (change == "title" || change == "move" || change == "fullscreen_mode" ||
             change == "urgent" || change == "mark") {
    announce(WorkspaceEvent::windowsChanged);
  }
}

bool SwayWorkspace::openURL(const std::string& url) {
  static constexpr std::string_view schemes[] = {"http://", "https://", "file://", "mailto:"};
  bool allowed = false;
  for (const auto scheme : schemes) allowed = allowed || url.starts_with(scheme);
  if (!allowed) return false;
  // Writable copies, since posix_spawnp takes char* arguments.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp searches PATH and passes the URL as one argument with no shell; a nonzero result
  // means no child was started.
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // The detached thread waits for the child so it does not linger as a zombie; its exit status is
  // ignored, so true means only that xdg-open started.
  std::thread([child] {
    int status = 0;
    ::waitpid(child, &status, 0);
  }).detach();
  return true;
}

}  // namespace nimbra::sway

/*
 * Connects sway's IPC socket to the shared compositor services. readWindows() fetches the layout
 * tree and turns it into a snapshot through the parse cache. focusWindow() sends a focus command
 * for one container id, and routeEvent() turns window and workspace events into the workspace's
 * announcements. A command counts as done only when sway's reply is a non-empty JSON array whose
 * results all report success.
 */
#include "backends/sway/SwayCompositor.h"

#include <nlohmann/json.hpp>
#include <string>

#include "backends/sway/SwayTree.h"

namespace nimbra::sway {
namespace {

// run_command answers with one result per command.
bool commandSucceeded(const std::string& reply) {
  // Parsing without exceptions: malformed text becomes a discarded value, which is not an array,
  // so it counts as failure.
  const auto results = nlohmann::json::parse(reply, nullptr, false);
  if (!results.is_array() || results.empty()) return false;
  for (const auto& r : results) {
    // A result without a boolean true success field counts as failure.
    if (!r.is_object() || r.value("success", false) != true) return false;
  }
  return true;
}

}  // namespace

std::optional<wayland::CompositorSnapshot> SwayCompositor::readWindows() {
  auto reply = ipc_.request(message::getTree);
  if (!reply) return std::nullopt;
  // A tree that fails to parse yields no snapshot, just as a failed request does.
  return parsed_.snapshot(std::move(*reply), [](const std::string& json) {
    auto tree = parseTree(json);
    return tree ? std::optional<wayland::CompositorSnapshot>(std::move(*tree)) : std::nullopt;
  });
}

bool SwayCompositor::focusWindow(std::int64_t id) {
  // Focus is addressed by container id through sway's criteria syntax, so it works on any
  // workspace.
  const auto reply =
      ipc_.request(message::runCommand, "[con_id=" + std::to_string(id) + "] focus");
  return reply && commandSucceeded(*reply);
}

void routeEvent(const Message& m, wayland::CompositorWorkspace& workspace) {
  using enum WorkspaceEvent;
  // Other event types are dropped before their payload is parsed.
  if (m.type != event::window && m.type != event::workspace) return;
  const auto body = nlohmann::json::parse(m.payload, nullptr, false);
  if (!body.is_object()) return;
  // A missing change field becomes empty and matches no branch, so that event is ignored.
  const std::string change = body.value("change", "");
  if (m.type == event::workspace) {
    if (change == "focus" || change == "init" || change == "empty" || change == "move") {
      workspace.announce({applicationActivated, windowsChanged, stackingChanged});
    }
    return;
  }
  if (change == "focus") {
    workspace.announce({applicationActivated, stackingChanged});
  } else if (change == "new" || change == "close") {
    workspace.announce({windowsChanged, stackingChanged});
    // Opening or closing a window may change which processes have windows, so the workspace checks
    // them after announcing.
    workspace.checkProcesses();
  } else if (change == "floating") {
    workspace.announce({windowsChanged, stackingChanged});
  } else if (change == "title" || change == "move" || change == "fullscreen_mode" ||
             change == "urgent" || change == "mark") {
    workspace.announce({windowsChanged});
  }
}

}  // namespace nimbra::sway

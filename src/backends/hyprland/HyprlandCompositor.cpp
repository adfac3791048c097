/*
 * Drives Hyprland over its IPC: it reads windows from the monitor and client lists, focuses
 * windows by dispatch, and maps event names to workspace events. The constructor picks the Lua or
 * word dispatch syntax from "j/status". When a dispatch is refused, the other syntax is tried and
 * kept if it works. Parsed snapshots are keyed by the raw answers.
 */
#include "backends/hyprland/HyprlandCompositor.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "backends/hyprland/HyprlandClients.h"

namespace nimbra::hyprland {
namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A string "lua" under a key that speaks of the configuration (or within
// such a key's object), anywhere in the answer.
bool namesLuaConfig(const nlohmann::json& node, bool underConfig = false) {
  // A string matches only under an object key containing "config" in any case:
  // {"configType":"Lua"} matches, {"name":"lua"} does not. Array elements inherit their parent's
  // flag.
  if (node.is_string()) return underConfig && lowered(node.get<std::string>()) == "lua";
  if (!node.is_object() && !node.is_array()) return false;
  for (auto it = node.begin(); it != node.end(); ++it) {
    const bool config =
        underConfig || (node.is_object() && lowered(it.key()).find("config") != std::string::npos);
    if (namesLuaConfig(*it, config)) return true;
  }
  return false;
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

DispatchSyntax syntaxOfStatus(std::string_view answer) {
  const auto status = nlohmann::json::parse(answer, nullptr, false);
  // Bad JSON parses to a discarded value with nothing to search, so it falls to the word syntax.
  return namesLuaConfig(status) ? DispatchSyntax::lua : DispatchSyntax::words;
}

std::string focusRequest(DispatchSyntax syntax, std::int64_t address) {
  const auto window = "address:" + formatAddress(address);
  // Address 31 gives dispatch hl.dsp.focus({ window = "address:0x1f" }) in Lua, or dispatch
  // focuswindow address:0x1f in words.
  if (syntax == DispatchSyntax::lua) return "dispatch hl.dsp.focus({ window = \"" + window + "\" })";
  return "dispatch focuswindow " + window;
}

// Trailing whitespace is ignored; a failed request or any other answer counts as refused.
bool carriedOut(const std::expected<std::string, std::string>& answer) {
  if (!answer) return false;
  std::string_view a = *answer;
  while (!a.empty() && std::isspace(static_cast<unsigned char>(a.back()))) a.remove_suffix(1);
  return a == "ok";
}

HyprlandCompositor::HyprlandCompositor(HyprlandIpc& ipc) : ipc_(ipc) {
  const auto status = ipc_.request("j/status");
  // If the status request fails, the word syntax is assumed.
  syntax_ = status ? syntaxOfStatus(*status) : DispatchSyntax::words;
}

std::optional<wayland::CompositorSnapshot> HyprlandCompositor::readWindows() {
  const auto monitorsAnswer = ipc_.request("j/monitors");
  // Both lists must arrive; if either request fails there is no snapshot.
  if (!monitorsAnswer) return std::nullopt;
  const auto clientsAnswer = ipc_.request("j/clients");
  if (!clientsAnswer) return std::nullopt;
  // Both answers make the key; the length keeps "ab"+"c" apart from "a"+"bc".
  std::string key = std::to_string(monitorsAnswer->size()) + "\n" + *monitorsAnswer + *clientsAnswer;
  // The lambda builds the snapshot from both answers, or none when either fails to parse.
  return parsed_.snapshot(std::move(key), [&](const std::string&) {
    const auto monitors = parseMonitors(*monitorsAnswer);
    if (!monitors) return std::optional<wayland::CompositorSnapshot>();
    auto snapshot = parseClients(*clientsAnswer, *monitors);
    return snapshot ? std::optional<wayland::CompositorSnapshot>(std::move(*snapshot)) : std::nullopt;
  });
}

bool HyprlandCompositor::inEitherSyntax(
    const std::function<std::string(DispatchSyntax)>& makeRequest) {
  // The syntax is read once, so both attempts below are built from one consistent value.
  const auto current = syntax_.load();
  if (carriedOut(ipc_.request(makeRequest(current)))) return true;
  const auto other = current == DispatchSyntax::lua ? DispatchSyntax::words : DispatchSyntax::lua;
  if (!carriedOut(ipc_.request(makeRequest(other)))) return false;
  // The working syntax is stored so that later dispatches try it first.
  syntax_ = other;
  return true;
}

bool HyprlandCompositor::focusWindow(std::int64_t id) {
  return inEitherSyntax([id](DispatchSyntax s) { return focusRequest(s, id); });
}

void routeEvent(const Event& e, wayland::CompositorWorkspace& workspace) {
  using enum WorkspaceEvent;
  // Event names not listed below are ignored.
  const std::string_view name = e.name;
  if (name == "activewindowv2") {
    workspace.announce({applicationActivated, stackingChanged});
  } else if (oneOf(name, {"openwindow", "closewindow"})) {
    workspace.announce({windowsChanged, stackingChanged});
    // Only opening and closing windows can change which processes own windows, so only these ask
    // the workspace to recheck.
    workspace.checkProcesses();
  } else if (oneOf(name, {"movewindowv2", "changefloatingmode", "fullscreen", "pin"})) {
    workspace.announce({windowsChanged, stackingChanged});
  } else if (oneOf(name, {"windowtitlev2", "minimized"})) {
    workspace.announce({windowsChanged});
  } else if (oneOf(name, {"workspace", "workspacev2", "focusedmon", "focusedmonv2", "activespecial",
                          "activespecialv2", "moveworkspace", "moveworkspacev2"})) {
    // Changing the shown workspace or the focused monitor changes what is visible and focused, so
    // all three events fire.
    workspace.announce({applicationActivated, windowsChanged, stackingChanged});
  }
}

}  // namespace nimbra::hyprland

/*
 * Reads Hyprland's JSON monitor and client lists into a compositor snapshot. The field readers are
 * lenient: a missing or mistyped field gives 0, false or none rather than dropping the list, and
 * only text that is not a JSON array is an error. parseMonitors must come first, because
 * parseClients uses each monitor's active and special workspace to decide visibility. Windows are
 * then ranked by band and focus history to get the front-to-back order.
 */
#include "backends/hyprland/HyprlandClients.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace nimbra::hyprland {
namespace {

using nlohmann::json;

// A missing key or a non-number value gives 0.0.
double number(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Workspaces are objects holding an "id"; anything else, or an object without an id, gives 0.
std::int64_t workspaceId(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return 0;
  return static_cast<std::int64_t>(number(*it, "id"));
}

std::optional<std::string> text(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Numbers count as flags too: any non-zero value is true.
bool flag(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_number() && it->get<double>() != 0.0;
}

// [x, y] pairs.
std::pair<double, double> pair(const json& object, const char* key) {
  // Anything but a two-number array gives (0, 0).
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
      !(*it)[1].is_number()) {
    return {0.0, 0.0};
  }
  return {(*it)[0].get<double>(), (*it)[1].get<double>()};
}

// Hyprland gives `fullscreen` as a mode (0 none, 1 maximised, 2 full
// screen, 3 both) or, before 0.42, as a flag beside `fullscreenMode` (0 full
// screen, 1 maximised). A maximised window is not full-screen.
bool fullScreen(const json& client) {
  const auto it = client.find("fullscreen");
  if (it == client.end()) return false;
  if (it->is_boolean()) return it->get<bool>() && number(client, "fullscreenMode") != 1;
  // A numeric mode counts when bit 2 is set: modes 2 and 3 are full-screen, mode 1 is not.
  return it->is_number_integer() && (it->get<std::int64_t>() & 2) != 0;
}

bool shownBy(const std::vector<Monitor>& monitors, std::int64_t workspace) {
  return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
    // The special workspace counts only when non-zero, since 0 means none is open.
    return m.activeWorkspace == workspace || (m.specialWorkspace != 0 && m.specialWorkspace == workspace);
  });
}

// A window's sort key: its band first, then its focusHistoryID, where lower means more recently
// focused.
struct Ranked {
  wayland::CompositorWindow window;
  int band = 0;  // 0 full-screen, 1 floating, 2 tiled, 3 hidden
  double history = 0.0;
};

}  // namespace

// Accepts "0x" followed by 1 to 16 hex digits and nothing else. Zero and values with bit 62 or 63
// set are refused, so the result fits a positive int64: "0x1f" gives 31, while "0x" and "0x1g"
// give none.
std::optional<std::int64_t> parseAddress(std::string_view t) {
  if (!t.starts_with("0x") || t.size() < 3 || t.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  const auto* end = t.data() + t.size();
  const auto [ptr, error] = std::from_chars(t.data() + 2, end, value, 16);
  if (error != std::errc() || ptr != end || value == 0 || value >> 62 != 0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// Writes lowercase hex without leading zeros, so 31 gives "0x1f"; 20 bytes hold the 16 digits of
// any uint64.
std::string formatAddress(std::int64_t address) {
  char digits[20];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(address), 16);
  return "0x" + std::string(digits, error == std::errc() ? end : digits);
}

std::expected<std::vector<Monitor>, std::string> parseMonitors(std::string_view text_) {
  // With exceptions off, bad JSON parses to a discarded value, which is not an array and so
  // reports the error.
  const auto list = json::parse(text_, nullptr, false);
  if (!list.is_array()) return std::unexpected("Hyprland's monitor list is not a JSON array");
  std::vector<Monitor> monitors;
  for (const auto& m : list) {
    if (!m.is_object() || flag(m, "disabled")) continue;
    // A missing or non-positive scale counts as 1.
    const double scale = number(m, "scale") > 0.0 ? number(m, "scale") : 1.0;
    double width = number(m, "width") / scale;
    double height = number(m, "height") / scale;
    // Odd transforms rotate the output: a 3840x2160 mode at scale 2 with transform 1 becomes 1080
    // wide and 1920 tall.
    if (static_cast<int>(number(m, "transform")) % 2 == 1) std::swap(width, height);
    Monitor monitor;
    monitor.output.name = text(m, "name").value_or("");
    monitor.output.logical = Rect{number(m, "x"), number(m, "y"), std::round(width), std::round(height)};
    // Fractional scales round up, so 1.25 becomes 2, while the logical size keeps the exact
    // division.
    monitor.output.scale = static_cast<int>(std::ceil(scale));
    monitor.activeWorkspace = workspaceId(m, "activeWorkspace");
    monitor.specialWorkspace = workspaceId(m, "specialWorkspace");
    monitors.push_back(std::move(monitor));
  }
  return monitors;
}

std::expected<wayland::CompositorSnapshot, std::string> parseClients(
    std::string_view text_, const std::vector<Monitor>& monitors) {
  const auto list = json::parse(text_, nullptr, false);
  if (!list.is_array()) return std::unexpected("Hyprland's client list is not a JSON array");
  std::vector<Ranked> ranked;
  for (const auto& c : list) {
    if (!c.is_object() || !flag(c, "mapped")) continue;
    const auto address = parseAddress(text(c, "address").value_or(""));
    if (!address) continue;
    Ranked r;
    auto& w = r.window;
    w.id = *address;
    if (const double pid = number(c, "pid"); pid > 0) w.pid = static_cast<ProcessID>(pid);
    w.xwayland = flag(c, "xwayland");
    auto cls = text(c, "class");
    // An empty class counts as none; Xwayland clients store it as the X11 class, all others as the
    // app id.
    if (cls && cls->empty()) cls.reset();
    (w.xwayland ? w.x11Class : w.appId) = cls;
    w.title = text(c, "title");
    const auto [x, y] = pair(c, "at");
    const auto [width, height] = pair(c, "size");
    w.frame = Rect{x, y, width, height};
    w.floating = flag(c, "floating");
    // A pinned window is visible whatever the workspace, but hidden overrides pinned.
    w.visible = !flag(c, "hidden") && (flag(c, "pinned") || shownBy(monitors, workspaceId(c, "workspace")));
    r.history = number(c, "focusHistoryID");
    w.fullscreen = fullScreen(c);
    // Maximised windows are drawn in the full-screen band too.
    r.band = !w.visible ? 3 : flag(c, "fullscreen") ? 0 : w.floating ? 1 : 2;
    ranked.push_back(std::move(r));
  }
  // The stable sort keeps Hyprland's list order for equal band and history.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.band != b.band ? a.band < b.band : a.history < b.history;
  });
  wayland::CompositorSnapshot snapshot;
  for (const auto& m : monitors) snapshot.outputs.push_back(m.output);
  for (auto& r : ranked) {
    // A missing focusHistoryID also reads as 0, so only the first visible window in order with
    // history 0 is marked focused.
    if (r.window.visible && r.history == 0.0 && !snapshot.focused) {
      r.window.focused = true;
      snapshot.focused = r.window.id;
    }
    snapshot.windows.push_back(std::move(r.window));
  }
  return snapshot;
}

}  // namespace nimbra::hyprland

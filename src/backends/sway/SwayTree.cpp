/*
 * Turns the JSON text of a GET_TREE reply into a SwayTree: a parser callback drops unneeded keys
 * while parsing, then parseTree walks outputs and their workspaces, and Walk::views descends each
 * workspace, emitting leaf views as windows and noting the focused one in the tree it writes to.
 * Windows of each output's shown workspace go straight into tree.windows, those of every other
 * workspace into a side list appended at the end, so visible windows come first. Missing or
 * mistyped fields fall back to zero rects, absent text or false flags instead of failing the
 * parse.
 */
#include "backends/sway/SwayTree.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace nimbra::sway {
namespace {

using nlohmann::json;

// Keys of the tree that the windows and outputs need; the parser drops the
// rest (a tree is mostly other fields).
bool keepKey(std::string_view key) {
  // The filter sees keys at every depth, so the members of rect and deco_rect (x, y, width,
  // height) must be listed too, or those rects would parse empty.
  static constexpr std::string_view kept[] = {
      "id",   "type",    "name",   "rect",   "deco_rect",         "nodes",   "floating_nodes",
      "pid",  "app_id",  "window", "shell",  "window_properties", "class",   "focused",
      "visible", "active", "scale", "current_workspace", "x",     "y",       "width",
      "height", "fullscreen_mode"};
  return std::ranges::find(kept, key) != std::end(kept);
}

Rect rectOf(const json& node, const char* key) {
  const auto it = node.find(key);
  // A missing or non-object rect gives a default Rect, and each missing or non-numeric member
  // reads as 0.
  if (it == node.end() || !it->is_object()) return {};
  auto number = [&](const char* k) {
    const auto v = it->find(k);
    return v != it->end() && v->is_number() ? v->get<double>() : 0.0;
  };
  return Rect{number("x"), number("y"), number("width"), number("height")};
}

std::optional<std::string> textOf(const json& node, const char* key) {
  const auto it = node.find(key);
  if (it == node.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string typeOf(const json& node) { return textOf(node, "type").value_or(""); }

const json& children(const json& node, const char* key) {
  static const json none = json::array();
  const auto it = node.find(key);
  return it != node.end() && it->is_array() ? *it : none;
}

bool isView(const json& node) {
  // Only leaves count: a container with any tiled or floating children is never a view, whatever
  // it carries.
  if (!children(node, "nodes").empty() || !children(node, "floating_nodes").empty()) return false;
  const auto pid = node.find("pid");
  const auto window = node.find("window");
  return (pid != node.end() && pid->is_number_integer()) || textOf(node, "app_id") ||
         (window != node.end() && window->is_number_integer());
}

struct Walk {
  SwayTree& tree;
  bool workspaceVisible = false;

  // Appends the views below `node` front to back. `origin` is where the
  // node's decorations are measured from (its parent's own origin).
  void views(const json& node, Point origin, bool floating, std::vector<SwayWindow>& out,
             bool fullscreen = false) {
    const Rect rect = rectOf(node, "rect");
    const Rect deco = rectOf(node, "deco_rect");
    // 1: full screen on its output, 2: across all outputs; either way the
    // container and what it holds cover the workspace.
    if (const auto mode = node.find("fullscreen_mode"); mode != node.end() && mode->is_number_integer()) {
      // Once set, fullscreen is passed down, so every view below a full-screen container is marked
      // too.
      fullscreen = fullscreen || mode->get<int>() != 0;
    }
    if (isView(node)) {
      SwayWindow w;
      w.id = node.value("id", std::int64_t{0});
      if (const auto pid = node.find("pid"); pid != node.end() && pid->is_number_integer()) {
        const auto value = pid->get<std::int64_t>();
        // A pid outside 1..INT32_MAX leaves w.pid unset rather than wrapping.
        if (value > 0 && value <= INT32_MAX) w.pid = static_cast<ProcessID>(value);
      }
      w.appId = textOf(node, "app_id");
      w.xwayland = textOf(node, "shell") == "xwayland";
      if (const auto props = node.find("window_properties"); props != node.end() && props->is_object()) {
        w.x11Class = textOf(*props, "class");
        if (const auto window = node.find("window"); window != node.end() && window->is_number_integer()) {
          w.xwayland = true;
        }
      }
      w.title = textOf(node, "name");
      // Example: origin (100, 50) and deco_rect {0, 0, 300, 24} give a title bar {100, 50, 300,
      // 24}; with rect {100, 74, 300, 400} the frame is {100, 50, 300, 424}.
      const Rect title{origin.x + deco.x, origin.y + deco.y, deco.width, deco.height};
      w.frame = unite(rect, title);
      w.floating = floating;
      // A view is visible only when its workspace is the output's shown one and sway also marks it
      // visible.
      w.visible = workspaceVisible && node.value("visible", false) == true;
      w.focused = node.value("focused", false) == true;
      w.fullscreen = fullscreen;
      if (w.focused) tree.focused = w.id;
      out.push_back(std::move(w));
      return;
    }
    // This container's own origin: its rect starts below its title bar.
    const Point own{rect.x, rect.y - deco.height};
    // Floating children are drawn above the tiled ones, the last on top.
    const auto& floatingNodes = children(node, "floating_nodes");
    // Walking floating_nodes backwards puts the last, topmost floating window first in the
    // front-to-back list.
    for (auto it = floatingNodes.rbegin(); it != floatingNodes.rend(); ++it) {
      // A floating container's title bar is placed relative to the workspace.
      views(*it, Point{rect.x, rect.y}, true, out, fullscreen);
    }
    for (const auto& child : children(node, "nodes")) views(child, own, floating, out, fullscreen);
  }
};

}  // namespace

Rect unite(const Rect& a, const Rect& b) {
  // An empty rect has zero or negative width or height; uniting two empty rects returns a.
  if (b.width <= 0 || b.height <= 0) return a;
  if (a.width <= 0 || a.height <= 0) return b;
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Rect{x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y};
}

std::expected<SwayTree, std::string> parseTree(std::string_view text) {
  const json::parser_callback_t filter = [](int, json::parse_event_t event, json& parsed) {
    // Returning false for a key event makes the library drop that key together with its value.
    return event != json::parse_event_t::key || keepKey(parsed.get_ref<const std::string&>());
  };
  const json root = json::parse(text, filter, false);
  if (root.is_discarded() || !root.is_object() || typeOf(root) != "root") {
    return std::unexpected("sway's tree is not a layout tree");
  }
  SwayTree tree;
  std::vector<SwayWindow> hidden;
  for (const auto& output : children(root, "nodes")) {
    if (typeOf(output) != "output") continue;
    const auto name = textOf(output, "name").value_or("");
    const bool pseudo = name == "__i3";
    if (!pseudo && output.value("active", true) == true) {
      int scale = 1;
      if (const auto s = output.find("scale"); s != output.end() && s->is_number()) {
        // Fractional scales round up and are at least 1: 1.5 gives 2, and 0 or a negative scale
        // gives 1.
        scale = std::max(1, static_cast<int>(std::ceil(s->get<double>())));
      }
      tree.outputs.push_back(wayland::OutputGeometry{name, rectOf(output, "rect"), scale});
    }
    const auto current = textOf(output, "current_workspace");
    const auto& workspaces = children(output, "nodes");
    // The shown workspace first: its windows are the ones on the screen.
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& workspace : workspaces) {
        if (typeOf(workspace) != "workspace") continue;
        // Workspaces of the __i3 output are never shown, so they always go to the hidden list.
        const bool shown = !pseudo && current && textOf(workspace, "name") == current;
        if (shown != (pass == 0)) continue;
        Walk walk{tree, shown};
        auto& out = shown ? tree.windows : hidden;
        // first marks where this workspace's windows begin, so the partition below reorders only
        // them.
        const auto first = static_cast<std::ptrdiff_t>(out.size());
        walk.views(workspace, Point{}, false, out);
        // A full-screen window covers its workspace's floating ones too.
        std::stable_partition(out.begin() + first, out.end(), [](const SwayWindow& w) { return w.fullscreen; });
      }
    }
  }
  // Hidden windows from all outputs follow the shown windows of all outputs.
  tree.windows.insert(tree.windows.end(), std::make_move_iterator(hidden.begin()),
                      std::make_move_iterator(hidden.end()));
  return tree;
}

}  // namespace nimbra::sway

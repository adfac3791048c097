/*
 * Turns the JSON text of one report from the script in KWin into a KWinSnapshot. parseReport
 * rejects text that does not parse to an object holding a "windows" array. It then reads the
 * top-level fields and each window entry through three helpers that fall back to an empty string,
 * 0.0 or false when a key is missing or holds another type. Window entries that are not objects,
 * or that have an empty id, are dropped; the others keep the order of the report.
 */
#include "backends/kwin/KWinSnapshot.h"

#include <nlohmann/json.hpp>

#include "platform/WindowServer.h"

namespace nimbra::kwin {
namespace {

std::string text(const nlohmann::json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number(const nlohmann::json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool flag(const nlohmann::json& o, const char* key) {
  const auto it = o.find(key);
  // A flag counts only when it is a JSON boolean true; the string "true" or the number 1 read as
  // false.
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// What KWin says the window is for, in the order that decides: a tooltip
// or a menu is a popup too, a modal window a dialog too.
std::string roleOf(const nlohmann::json& w) {
  if (flag(w, "tooltip")) return kWindowRoleTooltip;
  if (flag(w, "menu")) return kWindowRoleMenu;
  if (flag(w, "popup")) return kWindowRolePopup;
  if (flag(w, "dialog")) return flag(w, "modal") ? kWindowRoleModalDialog : kWindowRoleDialog;
  return {};
}

}  // namespace

std::expected<KWinSnapshot, std::string> parseReport(std::string_view json) {
  // With no callback and exceptions turned off, malformed text yields a discarded value, which is
  // not an object, so one check covers both bad syntax and a wrong shape.
  const auto root = nlohmann::json::parse(json, nullptr, false);
  if (!root.is_object()) return std::unexpected("the report is not a JSON object");
  const auto windows = root.find("windows");
  if (windows == root.end() || !windows->is_array()) return std::unexpected("the report has no window list");
  KWinSnapshot s;
  s.why = text(root, "why");
  s.active = text(root, "active");
  s.constrain = flag(root, "constrain");
  s.shortcut = flag(root, "shortcut");
  s.held = text(root, "held");
  for (const auto& w : *windows) {
    if (!w.is_object()) continue;
    KWinWindow k;
    k.id = text(w, "id");
    // The id is what later keys a window's number, so an entry without one cannot be tracked.
    if (k.id.empty()) continue;
    // A missing pid reads as 0.0 and so becomes pid 0.
    k.pid = static_cast<ProcessID>(number(w, "pid"));
    k.resourceClass = text(w, "resourceClass");
    k.desktopFile = text(w, "desktopFile");
    k.caption = text(w, "caption");
    k.frame = Rect{number(w, "x"), number(w, "y"), number(w, "width"), number(w, "height")};
    k.minimized = flag(w, "minimized");
    k.fullScreen = flag(w, "fullScreen");
    // Only these two flags make a window ordinary; a menu or tooltip alone does not.
    k.ordinary = flag(w, "normal") || flag(w, "dialog");
    k.role = roleOf(w);
    k.transientFor = text(w, "transientFor");
    s.windows.push_back(std::move(k));
  }
  return s;
}

}  // namespace nimbra::kwin

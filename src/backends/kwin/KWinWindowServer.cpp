#include "backends/kwin/KWinWindowServer.h"

#include <unistd.h>

#include <set>

namespace nimbra::kwin {
namespace {

// KWin lists layer-shell surfaces as normal windows (their namespace names
// no other type). The program's own are its compatibility panels: no title
// and no application id, which every window of its interface has.
bool isOwnLayerSurface(const KWinWindow& w) {
  return w.pid == static_cast<ProcessID>(::getpid()) && w.caption.empty() && w.resourceClass.empty() &&
         w.desktopFile.empty();
}

// Menus, popups and tooltips float above ordinary windows, at the layer
// the core knows popup menus by; they are never a window to lock.
constexpr double kMenuLayer = 101;

bool floatsAbove(const KWinWindow& w) {
  return w.role == kWindowRoleMenu || w.role == kWindowRolePopup || w.role == kWindowRoleTooltip;
}

}  // namespace

std::vector<RawWindowRecord> windowRecords(const KWinView& view) {
  std::vector<RawWindowRecord> records;
  for (const auto& v : view.windows) {
    if (v.window.minimized) continue;
    RawWindowRecord r;
    r.number = static_cast<double>(v.number);
    if (v.window.pid > 0) r.ownerPID = static_cast<double>(v.window.pid);
    r.layer = floatsAbove(v.window) ? kMenuLayer : 0.0;
    r.name = v.window.caption;
    if (!v.window.role.empty()) r.role = v.window.role;
    if (v.transientFor) r.transientFor = static_cast<double>(*v.transientFor);
    r.bounds = RawBounds{v.window.frame.width, v.window.frame.height};
    if (view.primaryHeight > 0) {
      const Rect& f = v.topLeftFrame;
      r.bounds->x = f.x;
      r.bounds->y = view.primaryHeight - f.maxY();
    }
    r.fullScreen = v.window.fullScreen ? 1.0 : 0.0;
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<RawWindowRecord> KWinWindowServer::onScreenWindows() { return windowRecords(view()); }

std::vector<Screen> KWinWindowServer::screens() {
  return layout_.screens ? layout_.screens() : std::vector<Screen>{};
}

void KWinWindowServer::update(const KWinSnapshot& snapshot) {
  const Point origin = layout_.origin ? layout_.origin() : Point{};
  const auto screens = layout_.screens ? layout_.screens() : std::vector<Screen>{};
  std::lock_guard lock(mutex_);
  KWinView view;
  if (!screens.empty()) view.primaryHeight = screens.front().frame.height;
  view.constrain = snapshot.constrain;
  view.shortcut = snapshot.shortcut;
  std::set<std::string> alive;
  for (auto it = snapshot.windows.rbegin(); it != snapshot.windows.rend(); ++it) {
    alive.insert(it->id);
    if (!(it->ordinary || floatsAbove(*it)) || isOwnLayerSurface(*it)) continue;
    auto [found, added] = numbers_.try_emplace(it->id, next_);
    if (added) ids_[next_++] = it->id;
    const Rect& f = it->frame;
    view.windows.push_back(
        {found->second, *it, Rect{f.x - origin.x, f.y - origin.y, f.width, f.height}, std::nullopt});
    if (it->id == snapshot.active) view.active = found->second;
  }
  // A parent may lie below its dialog, so numbered only after it.
  for (auto& v : view.windows) {
    const auto parent = numbers_.find(v.window.transientFor);
    if (!v.window.transientFor.empty() && parent != numbers_.end()) v.transientFor = parent->second;
  }
  // Gone windows lose their numbers (never handed out again).
  for (auto it = numbers_.begin(); it != numbers_.end();) {
    if (alive.contains(it->first)) {
      ++it;
    } else {
      ids_.erase(it->second);
      it = numbers_.erase(it);
    }
  }
  view_ = std::move(view);
}

KWinView KWinWindowServer::view() const {
  std::lock_guard lock(mutex_);
  return view_;
}

std::string KWinWindowServer::idOf(WindowNumber number) const {
  std::lock_guard lock(mutex_);
  const auto it = ids_.find(number);
  return it != ids_.end() ? it->second : std::string();
}

}  // namespace nimbra::kwin

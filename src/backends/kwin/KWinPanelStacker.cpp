/*
 * Turns the panel stacker's requests into JSON commands for the KWin script and answers window
 * lookups from the window server's last report.
 */
#include "backends/kwin/KWinPanelStacker.h"

#include <nlohmann/json.hpp>

namespace nimbra::kwin {

bool KWinPanelStacker::keepBelow(const std::string& title, const Rect& layoutFrame, WindowNumber anchor) {
  const std::string focus = windows_.idOf(anchor);
  // Without a KWin id the script could not find the anchor, so nothing is sent.
  if (focus.empty()) return false;
  const nlohmann::json frame = {{"x", layoutFrame.x},
                                {"y", layoutFrame.y},
                                {"width", layoutFrame.width},
                                {"height", layoutFrame.height}};
  send_(nlohmann::json{{"op", "below"}, {"title", title}, {"pid", ownPid_}, {"frame", frame}, {"focus", focus}}
                   .dump());
  return true;
}

void KWinPanelStacker::release(const std::string& title) {
  send_(nlohmann::json{{"op", "release"}, {"title", title}}.dump());
}

WindowNumber KWinPanelStacker::windowNumberOf(const std::string& title) const {
  for (const auto& v : windows_.view().windows) {
    // A panel is recognised by our pid plus its caption; the first match in view order wins.
    if (v.window.pid == ownPid_ && v.window.caption == title) return v.number;
  }
  return 0;
}

}  // namespace nimbra::kwin

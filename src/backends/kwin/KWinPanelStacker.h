#pragma once

// Stationary panels on KWin: the script keeps each of our toplevel panels
// directly below the anchor window (PanelStacker.h).
//
// Implements:
// - keepBelow(): sends the script {op: "below", title, pid (ours), frame
//   (the output, in KWin's layout), focus (KWin's id of the anchor)}; false
//   when the anchor has no KWin id. The script finds the panel by our pid
//   and its caption, now or when it appears, dresses it (no frame, out of
//   the task bar, pager and switcher, on all desktops, over the output),
//   gives the activation back to the focus window if the panel took it, and
//   keeps it below the focus window: workspace.constrain where KWin has it,
//   else by raising the panels and then the focus window on every stacking
//   change.
// - release(): {op: "release", title}.
// - windowNumberOf(): the number of our window with that caption in the
//   last report; 0 when there is none.

#include <functional>
#include <string>

#include "backends/kwin/KWinWindowServer.h"
#include "backends/wayland/PanelStacker.h"

namespace nimbra::kwin {

class KWinPanelStacker final : public wayland::PanelStacker {
 public:
  // `send` queues a command for the script (KWinBridge::send).
  KWinPanelStacker(std::function<void(std::string)> send, KWinWindowServer& windows, ProcessID ownPid)
      : send_(std::move(send)), windows_(windows), ownPid_(ownPid) {}

  bool keepBelow(const std::string& title, const Rect& layoutFrame, WindowNumber anchor) override;
  void release(const std::string& title) override;
  WindowNumber windowNumberOf(const std::string& title) const override;

 private:
  std::function<void(std::string)> send_;
  KWinWindowServer& windows_;
  ProcessID ownPid_;
};

}  // namespace nimbra::kwin

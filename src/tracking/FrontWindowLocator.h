#pragma once

#include <optional>
#include <vector>

#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "tracking/NimbraWindowChoice.h"
#include "tracking/NimbraWindowInfo.h"

namespace nimbra {

// Queries over the on-screen window list. Every call reads a fresh list;
// nothing is cached. Main thread.
class FrontWindowLocator {
 public:
  FrontWindowLocator(WindowServer& windowServer, Workspace& workspace)
      : windowServer_(windowServer), workspace_(workspace) {}

  // Window numbers on screen, front to back.
  std::vector<WindowNumber> visibleWindowNumbers() const;
  // Every window on screen with a number and an owner, front to back.
  std::vector<NimbraWindowInfo> visibleWindowInfo() const;
  // The windows the user may pin, front to back.
  std::vector<NimbraWindowChoice> focusChoices() const;
  // The pinnable window `windowNumber` when it belongs to `pid`; none otherwise.
  std::optional<NimbraWindowChoice> choice(ProcessID pid, WindowNumber windowNumber) const;
  // The window of `pid` the stationary backdrop should order below.
  std::optional<WindowNumber> foremostNormalWindow(ProcessID pid,
                                                   std::optional<WindowNumber> previousID,
                                                   bool isSafari) const;

 private:
  WindowServer& windowServer_;
  Workspace& workspace_;
};

}  // namespace nimbra

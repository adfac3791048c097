#pragma once

#include <optional>
#include <vector>

#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "tracking/NimbraWindowChoice.h"
#include "tracking/NimbraWindowInfo.h"

namespace nimbra {

// Queries over the on-screen window list. Each query comes twice: over a
// list read once by the caller (a monitor pass reads one list and asks
// several questions of it, since every read is a round trip to the window
// server), and reading a fresh list itself. Nothing is cached. Main thread.
class FrontWindowLocator {
 public:
  FrontWindowLocator(WindowServer& windowServer, Workspace& workspace)
      : windowServer_(windowServer), workspace_(workspace) {}

  // One read of the list.
  WindowList read() const { return windowServer_.onScreenWindows(); }

  // Window numbers on screen, front to back.
  std::vector<WindowNumber> visibleWindowNumbers(const WindowList& list) const;
  std::vector<WindowNumber> visibleWindowNumbers() const { return visibleWindowNumbers(read()); }
  // Every window on screen with a number and an owner, front to back.
  std::vector<NimbraWindowInfo> visibleWindowInfo(const WindowList& list) const;
  std::vector<NimbraWindowInfo> visibleWindowInfo() const { return visibleWindowInfo(read()); }
  // The windows the user may pin, front to back.
  std::vector<NimbraWindowChoice> focusChoices(const WindowList& list) const;
  std::vector<NimbraWindowChoice> focusChoices() const { return focusChoices(read()); }
  // The pinnable window `windowNumber` when it belongs to `pid`; none otherwise.
  std::optional<NimbraWindowChoice> choice(ProcessID pid, WindowNumber windowNumber,
                                           const WindowList& list) const;
  std::optional<NimbraWindowChoice> choice(ProcessID pid, WindowNumber windowNumber) const {
    return choice(pid, windowNumber, read());
  }
  // The window of `pid` the stationary backdrop should order below.
  std::optional<WindowNumber> foremostNormalWindow(ProcessID pid, std::optional<WindowNumber> previousID,
                                                   bool isSafari, const WindowList& list) const;
  std::optional<WindowNumber> foremostNormalWindow(ProcessID pid, std::optional<WindowNumber> previousID,
                                                   bool isSafari) const {
    return foremostNormalWindow(pid, previousID, isSafari, read());
  }

 private:
  WindowServer& windowServer_;
  Workspace& workspace_;
};

}  // namespace nimbra

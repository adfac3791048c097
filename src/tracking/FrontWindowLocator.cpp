#include "tracking/FrontWindowLocator.h"

#include "tracking/NimbraWindowAnchor.h"
#include "tracking/WindowRecords.h"

namespace nimbra {

std::vector<WindowNumber> FrontWindowLocator::visibleWindowNumbers() const {
  return WindowRecords::windowNumbers(windowServer_.onScreenWindows());
}

std::vector<NimbraWindowInfo> FrontWindowLocator::visibleWindowInfo() const {
  return WindowRecords::windowInfo(windowServer_.onScreenWindows());
}

std::vector<NimbraWindowChoice> FrontWindowLocator::focusChoices() const {
  return WindowRecords::focusChoices(windowServer_.onScreenWindows(), workspace_.ownProcessID(),
                                     [this](ProcessID pid) { return workspace_.application(pid); });
}

std::optional<NimbraWindowChoice> FrontWindowLocator::choice(ProcessID pid,
                                                             WindowNumber windowNumber) const {
  for (auto& c : focusChoices()) {
    if (c.pid == pid && c.id == windowNumber) return std::move(c);
  }
  return std::nullopt;
}

std::optional<WindowNumber> FrontWindowLocator::foremostNormalWindow(
    ProcessID pid, std::optional<WindowNumber> previousID, bool isSafari) const {
  return NimbraWindowAnchor::choose(WindowRecords::candidates(windowServer_.onScreenWindows()), pid,
                                    previousID, isSafari);
}

}  // namespace nimbra

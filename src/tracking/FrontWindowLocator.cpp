/*
 * Answers window-list questions by passing one list to the WindowRecords helpers, or to
 * NimbraWindowAnchor for the backdrop anchor. The class itself keeps no state apart from its two
 * service references.
 */
#include "tracking/FrontWindowLocator.h"

#include "tracking/NimbraWindowAnchor.h"
#include "tracking/WindowRecords.h"

namespace nimbra {

std::vector<WindowNumber> FrontWindowLocator::visibleWindowNumbers(const WindowList& list) const {
  return WindowRecords::windowNumbers(list);
}

std::vector<NimbraWindowInfo> FrontWindowLocator::visibleWindowInfo(const WindowList& list) const {
  return WindowRecords::windowInfo(list);
}

std::vector<NimbraWindowChoice> FrontWindowLocator::focusChoices(const WindowList& list) const {
  // Passes its own process ID and a pid-to-application lookup through workspace_ for WindowRecords
  // to use.
  return WindowRecords::focusChoices(list, workspace_.ownProcessID(),
                                     [this](ProcessID pid) { return workspace_.application(pid); });
}

std::optional<NimbraWindowChoice> FrontWindowLocator::choice(ProcessID pid, WindowNumber windowNumber,
                                                             const WindowList& list) const {
  // Builds the full choice list and returns the first entry whose process and window number both
  // match. The list is a temporary, so the entry is moved out.
  for (auto& c : focusChoices(list)) {
    if (c.pid == pid && c.id == windowNumber) return std::move(c);
  }
  return std::nullopt;
}

std::optional<WindowNumber> FrontWindowLocator::foremostNormalWindow(ProcessID pid,
                                                                     std::optional<WindowNumber> previousID,
                                                                     bool isSafari,
                                                                     const WindowList& list) const {
  // Turns the list into candidate records and leaves the choice, previousID and isSafari included,
  // to NimbraWindowAnchor::choose.
  return NimbraWindowAnchor::choose(WindowRecords::candidates(list), pid, previousID, isSafari);
}

}  // namespace nimbra

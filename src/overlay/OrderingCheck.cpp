/*
 * Reads a front-to-back window list to judge where our panels sit. isOwnPanel recognises a panel
 * by process and layer, and then by title prefix, window number or size. checkOrdering uses it to
 * find the anchor and the panels and turns their positions into a status. panelsInFront matches
 * floating panels by window number alone.
 */
#include "overlay/OrderingCheck.h"

#include <algorithm>
#include <cmath>

#include "overlay/OverlayPanels.h"

namespace nimbra {
namespace {

// The comparison is strict: a difference of 3 is not near, 2.9 is.
bool near(double a, double b) { return std::fabs(a - b) < kPanelSizeTolerance; }

}  // namespace

bool isOwnPanel(const NimbraWindowInfo& entry, ProcessID ownPid,
                const std::vector<PanelIdentity>& panels) {
  // A window of another process or layer is never ours, whatever its title.
  if (entry.ownerPID != ownPid || entry.layer != 0) return false;
  if (entry.name.starts_with(kBackdropTitlePrefix)) return true;
  return std::any_of(panels.begin(), panels.end(), [&](const PanelIdentity& p) {
    // A panel without a number yet cannot match an entry numbered 0.
    const bool sameNumber = p.number != 0 && p.number == entry.number;
    // A size match alone is enough, so any layer-0 window of ours that is 1438 by 899 counts as a
    // 1440 by 900 panel.
    const bool sameSize = near(p.frame.width, entry.width) && near(p.frame.height, entry.height);
    return sameNumber || sameSize;
  });
}

NimbraBackdropStatus checkOrdering(const std::vector<NimbraWindowInfo>& list, WindowNumber anchor,
                                   ProcessID ownPid, const std::vector<PanelIdentity>& panels) {
  const auto anchorIt = std::find_if(list.begin(), list.end(),
                                     [&](const NimbraWindowInfo& e) { return e.number == anchor; });
  if (anchorIt == list.end()) return NimbraBackdropStatus::noWindow;
  const auto anchorPos = static_cast<std::size_t>(anchorIt - list.begin());

  std::vector<std::size_t> panelPositions;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (isOwnPanel(list[i], ownPid, panels)) panelPositions.push_back(i);
  }
  // Too few, as when the panels are listed late, or too many, as when another window of ours
  // matches by size, both leave the order unproven.
  if (panelPositions.size() != panels.size()) return NimbraBackdropStatus::unverified;
  // Without panels nothing can be misplaced (the coordinator never checks then).
  if (panelPositions.empty()) return NimbraBackdropStatus::active;

  // Positions are collected in list order, so the first is the frontmost.
  const std::size_t firstPanel = panelPositions.front();
  // The list runs front to back, so a smaller index lies further in front.
  if (firstPanel <= anchorPos) return NimbraBackdropStatus::orderingUnavailable;

  // The anchor's own application and this program may have windows in the
  // gap: they are not blurred, but that is the user's own arrangement.
  const ProcessID anchorPid = anchorIt->ownerPID;
  for (std::size_t i = anchorPos + 1; i < firstPanel; ++i) {
    const auto& e = list[i];
    // Windows of other layers, such as docks, may lie in the gap.
    if (e.layer == 0 && e.ownerPID != anchorPid && e.ownerPID != ownPid) {
      return NimbraBackdropStatus::orderingUnavailable;
    }
  }
  return NimbraBackdropStatus::active;
}

bool panelsInFront(const std::vector<NimbraWindowInfo>& list, ProcessID ownPid,
                   const std::vector<WindowNumber>& panelNumbers) {
  std::size_t found = 0;
  bool ordinarySeen = false;
  for (const auto& e : list) {
    const bool isPanel =
        std::find(panelNumbers.begin(), panelNumbers.end(), e.number) != panelNumbers.end();
    if (isPanel) {
      // Once an ordinary window of another process has been seen, any panel listed after it lies
      // below it, so the answer is false at once.
      if (ordinarySeen) return false;
      ++found;
    } else if (e.layer == 0 && e.ownerPID != ownPid) {
      ordinarySeen = true;
    }
  }
  // A panel missing from the list leaves the count short.
  return found == panelNumbers.size();
}

}  // namespace nimbra

#pragma once

#include <string_view>
#include <vector>

#include "model/NimbraBackdropStatus.h"
#include "platform/Geometry.h"
#include "platform/PanelHost.h"
#include "platform/Workspace.h"
#include "tracking/NimbraWindowInfo.h"

namespace nimbra {

// A window-list entry whose size is less than this far from a panel's frame
// in both directions may be that panel (the list may round sizes).
inline constexpr double kPanelSizeTolerance = 3;

// What the ordering check knows about one of our panels.
struct PanelIdentity {
  WindowNumber number = 0;  // 0 while the panel has none
  Rect frame;
};

// Whether a window-list entry is one of our panels: a window of our own
// process at layer 0 that has a panel's size (each side less than 3 points
// off), a backdrop title, or a panel's window number.
bool isOwnPanel(const NimbraWindowInfo& entry, ProcessID ownPid,
                const std::vector<PanelIdentity>& panels);

// Reads the window list (front to back) after the panels were ordered below
// `anchor`:
// - noWindow when the anchor is not in the list;
// - unverified when the list does not show exactly as many of our panels as
//   there are;
// - orderingUnavailable when a panel lies at or in front of the anchor, or a
//   window of another application (layer 0, neither the anchor's process nor
//   ours) lies between the anchor and the frontmost panel;
// - active otherwise.
NimbraBackdropStatus checkOrdering(const std::vector<NimbraWindowInfo>& list, WindowNumber anchor,
                                   ProcessID ownPid, const std::vector<PanelIdentity>& panels);

// Whether floating panels `panelNumbers` still lie above every ordinary
// window (layer 0) of another application in the list (front to back). A
// panel missing from the list counts as not in front. Windows of our own
// process and of higher layers (docks, keep-above windows) may lie above.
bool panelsInFront(const std::vector<NimbraWindowInfo>& list, ProcessID ownPid,
                   const std::vector<WindowNumber>& panelNumbers);

}  // namespace nimbra

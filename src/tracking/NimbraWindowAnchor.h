#pragma once

#include <optional>
#include <vector>

#include "tracking/NimbraWindowCandidate.h"

// The choice of the window the stationary backdrop orders below: the
// frontmost usable window of the process. In Safari a short window (a
// downloads or bookmarks strip) in front of a much larger one does not take
// the anchor from it, and the previous anchor keeps its place while that holds.
namespace nimbra::NimbraWindowAnchor {

// `candidates` front to back; `previousID` the anchor of the previous pass.
std::optional<WindowNumber> choose(const std::vector<NimbraWindowCandidate>& candidates,
                                   ProcessID processID, std::optional<WindowNumber> previousID,
                                   bool isSafari);

}  // namespace nimbra::NimbraWindowAnchor

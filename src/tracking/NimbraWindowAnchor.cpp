/*
 * Chooses the anchor from a front-to-back candidate list. First it keeps only the process's usable
 * windows. A previous anchor that is still among them then decides the result on its own. Without
 * one, Safari may prefer the largest kept window, and otherwise the frontmost wins.
 */
#include "tracking/NimbraWindowAnchor.h"

namespace nimbra::NimbraWindowAnchor {

namespace {

// The previous anchor stays while it is clearly larger and the window in
// front of it clearly shorter.
bool previousOutweighsFront(const NimbraWindowCandidate& previous,
                            const NimbraWindowCandidate& front) {
  // Example: previous 1000x800 (area 800000) behind a 1000x500 front (area 500000): 512000 >
  // 500000 and 500 < 544, so the previous anchor stays.
  return previous.area() * 0.64 > front.area() && front.height < previous.height * 0.68;
}

// A fresh pick asks for a wider margin than keeping the previous anchor: more than 2.2 times the
// front's area, against 1/0.64 ≈ 1.56.
bool largestOutweighsFront(const NimbraWindowCandidate& largest,
                           const NimbraWindowCandidate& front) {
  return largest.area() > front.area() * 2.2 && front.height < largest.height * 0.68;
}

}  // namespace

std::optional<WindowNumber> choose(const std::vector<NimbraWindowCandidate>& candidates,
                                   ProcessID processID, std::optional<WindowNumber> previousID,
                                   bool isSafari) {
  std::vector<const NimbraWindowCandidate*> kept;
  for (const auto& c : candidates) {
    if (c.ownerPID == processID && c.isUsableWindow()) kept.push_back(&c);
  }
  if (kept.empty()) return std::nullopt;
  const NimbraWindowCandidate& front = *kept.front();

  if (previousID) {
    for (const auto* c : kept) {
      // A previous anchor found here settles the choice, so the largest-window rule below never
      // runs in that pass. A previous id that is no longer kept falls through to it.
      if (c->id != *previousID) continue;
      if (c == &front) return front.id;
      if (isSafari && previousOutweighsFront(*c, front)) return c->id;
      return front.id;
    }
  }

  if (isSafari) {
    const NimbraWindowCandidate* largest = kept.front();
    for (const auto* c : kept) {
      if (c->area() > largest->area()) largest = c;  // ties: the nearer the front wins
    }
    // When the largest is the front itself, the area test fails and the front is returned anyway.
    if (largestOutweighsFront(*largest, front)) return largest->id;
  }
  return front.id;
}

}  // namespace nimbra::NimbraWindowAnchor

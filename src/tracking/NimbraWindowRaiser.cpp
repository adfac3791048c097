#include "tracking/NimbraWindowRaiser.h"

#include <cmath>
#include <limits>

#include "tracking/AccessibilityValues.h"

namespace nimbra {

NimbraWindowRaiser::NimbraWindowRaiser(Accessibility& accessibility, WorkQueueFactory& queues,
                                       const std::string& identifier)
    : ax_(accessibility), queue_(queues.makeQueue(identifier + ".window-raiser")) {}

void NimbraWindowRaiser::raise(const NimbraWindowChoice& choice) {
  if (!ax_.isTrusted()) return;
  // A copy: re-pinning later must not change a raise already on its way.
  queue_->async([ax = &ax_, choice] { raiseMatching(*ax, choice); });
}

std::optional<ElementRef> NimbraWindowRaiser::raiseMatching(Accessibility& ax,
                                                            const NimbraWindowChoice& choice) {
  if (choice.pid <= 0) return std::nullopt;
  if (const ElementRef exact = ax.windowElement(choice.id); exact != 0) {
    ax.setMessagingTimeout(exact, kMessagingTimeout);
    ax.raise(exact);
    return exact;
  }
  const ElementRef app = ax.applicationElement(choice.pid);
  if (app == 0) return std::nullopt;
  ax.setMessagingTimeout(app, kMessagingTimeout);
  const auto windows = AccessibilityValues::elements(ax.attribute(app, AXAttribute::windows));
  if (!windows || windows->empty()) return std::nullopt;

  std::optional<ElementRef> best;
  double bestScore = std::numeric_limits<double>::max();
  for (ElementRef window : *windows) {
    ax.setMessagingTimeout(window, kMessagingTimeout);
    // An exact title wins at once, whatever the sizes. Untitled pins never
    // read titles: an untitled window would match any other untitled one.
    if (!choice.windowTitle.empty() &&
        AccessibilityValues::text(ax.attribute(window, AXAttribute::title)) == choice.windowTitle) {
      ax.raise(window);
      return window;
    }
    const auto size =
        AccessibilityValues::geometry(ax.attribute(window, AXAttribute::size), kAXSizeType);
    if (!size) continue;
    const double score = std::abs(size->x - choice.width) + std::abs(size->y - choice.height);
    // Strictly smaller: of equal distances the first in the application's
    // order stays. NaN never compares smaller.
    if (score < bestScore) {
      best = window;
      bestScore = score;
    }
  }
  if (!best || !(bestScore < kMaxSizeDistance)) return std::nullopt;
  ax.raise(*best);
  return best;
}

}  // namespace nimbra

#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Geometry.h"

// Reading accessibility attribute results of the expected kind. A failed read,
// an empty value and a value of another kind all give none.
namespace nimbra::AccessibilityValues {

using Read = std::expected<AXValue, AXError>;

// A single element (reference 0 is no element).
std::optional<ElementRef> element(const Read& read);

// A list whose items are all elements; none when any item is of another kind.
// The list may be empty.
std::optional<std::vector<ElementRef>> elements(const Read& read);

// The unpacked value of a geometry of `kind` (kAXPointType, kAXSizeType).
std::optional<Point> geometry(const Read& read, int kind);

std::optional<bool> boolean(const Read& read);
std::optional<std::string> text(const Read& read);

// A window at accessibility position `position` (top-left space, y down) with
// `size`, in screen space (bottom-left origin, y up); none for geometry no
// real window has: anything not finite or a million points or more from the
// origin, a side of 24 points or less, or a non-finite screen top.
std::optional<Rect> screenFrame(Point position, Size size, double primaryScreenTop);

}  // namespace nimbra::AccessibilityValues

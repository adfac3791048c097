#pragma once

#include <array>

#include "model/EnumTraits.h"

namespace nimbra {

// A stored tracking preference: kept and restored with the other settings,
// read by nothing else.
enum class WindowTrackingMode { locked, smooth };

template <>
struct EnumTraits<WindowTrackingMode> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<WindowTrackingMode>{WindowTrackingMode::locked, "Locked"},
      EnumCase<WindowTrackingMode>{WindowTrackingMode::smooth, "Smooth"},
  };
};
static_assert(hasWellFormedCases<WindowTrackingMode>());

}  // namespace nimbra

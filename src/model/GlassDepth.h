#pragma once

#include <array>

#include "model/EnumTraits.h"

namespace nimbra {

// How heavy the glass material is. "Frosted" is also BackdropMode::frost's
// raw text; the two types are never compared with each other.
enum class GlassDepth { soft, frosted, dense };

template <>
struct EnumTraits<GlassDepth> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<GlassDepth>{GlassDepth::soft, "Soft"},
      EnumCase<GlassDepth>{GlassDepth::frosted, "Frosted"},
      EnumCase<GlassDepth>{GlassDepth::dense, "Dense"},
  };
};
static_assert(hasWellFormedCases<GlassDepth>());

}  // namespace nimbra

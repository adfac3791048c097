#pragma once

#include <array>

#include "model/EnumTraits.h"
#include "model/TextKey.h"

namespace nimbra {

// How heavy the glass material is. textKey("Frosted") is also BackdropMode::frost's
// raw text; the two types are never compared with each other.
enum class GlassDepth { soft, frosted, dense };

template <>
struct EnumTraits<GlassDepth> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<GlassDepth>{GlassDepth::soft, textKey("Soft")},
      EnumCase<GlassDepth>{GlassDepth::frosted, textKey("Frosted")},
      EnumCase<GlassDepth>{GlassDepth::dense, textKey("Dense")},
  };
};
static_assert(hasWellFormedCases<GlassDepth>());

}  // namespace nimbra

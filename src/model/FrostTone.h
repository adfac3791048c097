#pragma once

#include <array>

#include "model/EnumTraits.h"
#include "model/TextKey.h"

namespace nimbra {

// The colour of the frost mist; automatic follows the desktop's appearance.
enum class FrostTone { automatic, light, dark };

template <>
struct EnumTraits<FrostTone> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<FrostTone>{FrostTone::automatic, textKey("Automatic")},
      EnumCase<FrostTone>{FrostTone::light, textKey("Light")},
      EnumCase<FrostTone>{FrostTone::dark, textKey("Dark")},
  };
};
static_assert(hasWellFormedCases<FrostTone>());

}  // namespace nimbra

#pragma once

#include <array>

#include "model/EnumTraits.h"

namespace nimbra {

// The colour of the frost mist; automatic follows the desktop's appearance.
enum class FrostTone { automatic, light, dark };

template <>
struct EnumTraits<FrostTone> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<FrostTone>{FrostTone::automatic, "Automatic"},
      EnumCase<FrostTone>{FrostTone::light, "Light"},
      EnumCase<FrostTone>{FrostTone::dark, "Dark"},
  };
};
static_assert(hasWellFormedCases<FrostTone>());

}  // namespace nimbra

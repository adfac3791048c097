#pragma once

#include <array>

#include "model/EnumTraits.h"

namespace nimbra {

// Which screens the backdrop covers: every screen, or only the screen the
// focus window is on.
enum class BackdropScreens { every, focusScreen };

template <>
struct EnumTraits<BackdropScreens> {
  static constexpr bool isSetting = false;
  static constexpr std::array cases{
      EnumCase<BackdropScreens>{BackdropScreens::every, "every"},
      EnumCase<BackdropScreens>{BackdropScreens::focusScreen, "focusScreen"},
  };
};
static_assert(hasWellFormedCases<BackdropScreens>());

}  // namespace nimbra

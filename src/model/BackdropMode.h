#pragma once

#include <array>

#include "model/EnumTraits.h"
#include "model/TextKey.h"

namespace nimbra {

// Which layers make up the backdrop: a colour tint, frost, or both.
enum class BackdropMode { color, frost, hybrid };

template <>
struct EnumTraits<BackdropMode> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<BackdropMode>{BackdropMode::color, textKey("Color")},
      EnumCase<BackdropMode>{BackdropMode::frost, textKey("Frosted")},
      EnumCase<BackdropMode>{BackdropMode::hybrid, textKey("Hybrid")},
  };
};
static_assert(hasWellFormedCases<BackdropMode>());

// Whether the tint layer (and the colour controls) are in use.
constexpr bool usesTint(BackdropMode mode) {
  return mode == BackdropMode::color || mode == BackdropMode::hybrid;
}

// Whether the frost layers (and the frost controls) are in use.
constexpr bool usesFrost(BackdropMode mode) {
  return mode == BackdropMode::frost || mode == BackdropMode::hybrid;
}

}  // namespace nimbra

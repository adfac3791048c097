#pragma once

#include <array>
#include <string_view>

#include "model/EnumTraits.h"
#include "model/TextKey.h"

namespace nimbra {

// The three named backdrop presets, in the order the preset tiles show them.
enum class NimbraPreset { calm, deep, studio };

template <>
struct EnumTraits<NimbraPreset> {
  static constexpr bool isSetting = true;
  static constexpr std::array cases{
      EnumCase<NimbraPreset>{NimbraPreset::calm, textKey("Calm")},
      EnumCase<NimbraPreset>{NimbraPreset::deep, textKey("Deep")},
      EnumCase<NimbraPreset>{NimbraPreset::studio, textKey("Studio")},
  };
};
static_assert(hasWellFormedCases<NimbraPreset>());

// The English line under the preset's title (a text lookup key).
constexpr std::string_view subtitle(NimbraPreset preset) {
  switch (preset) {
    case NimbraPreset::calm:
      return textKey("A soft background");
    case NimbraPreset::deep:
      return textKey("Maximum clarity");
    case NimbraPreset::studio:
      return textKey("Room for your workflow");
  }
  return {};
}

// The name of the tile's symbol image.
constexpr std::string_view symbol(NimbraPreset preset) {
  switch (preset) {
    case NimbraPreset::calm:
      return "cloud.fog";
    case NimbraPreset::deep:
      return "moon.stars";
    case NimbraPreset::studio:
      return "square.stack.3d.up";
  }
  return {};
}

}  // namespace nimbra

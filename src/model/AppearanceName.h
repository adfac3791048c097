#pragma once

namespace nimbra {

// The appearance a view is drawn in: the desktop's light or dark look.
enum class AppearanceName { aqua, darkAqua };

// The appearance's stable name, as style signatures carry it.
inline const char* appearanceNameText(AppearanceName a) {
  return a == AppearanceName::darkAqua ? "NSAppearanceNameDarkAqua" : "NSAppearanceNameAqua";
}

}  // namespace nimbra

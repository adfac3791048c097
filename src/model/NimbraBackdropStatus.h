/*
 * Lists the states the backdrop status line can show and gives the English text for each. The
 * traits mark the type as not a setting and give each case its own name as raw text. message()
 * maps a status to the line the user reads, and that line is also the key its translation is
 * looked up by.
 */
#pragma once

#include <array>
#include <string_view>

#include "model/EnumTraits.h"
#include "model/TextKey.h"

namespace nimbra {

// What the status line says about the backdrop. Never persisted; its raw
// texts are the case names, and what the user reads is `message`.
enum class NimbraBackdropStatus {
  paused,
  noWindow,
  applying,
  active,
  unverified,
  orderingUnavailable,
  compatibility,
  needsAccessibility,
};

template <>
struct EnumTraits<NimbraBackdropStatus> {
  static constexpr bool isSetting = false;
  static constexpr std::array cases{
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::paused, "paused"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::noWindow, "noWindow"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::applying, "applying"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::active, "active"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::unverified, "unverified"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::orderingUnavailable,
                                     "orderingUnavailable"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::compatibility, "compatibility"},
      EnumCase<NimbraBackdropStatus>{NimbraBackdropStatus::needsAccessibility,
                                     "needsAccessibility"},
  };
};
// The build stops here if hasWellFormedCases rejects the case table.
static_assert(hasWellFormedCases<NimbraBackdropStatus>());

// The English status line, which is also its text lookup key.
constexpr std::string_view message(NimbraBackdropStatus status) {
  switch (status) {
    case NimbraBackdropStatus::paused:
      // The em dash and the ellipsis are part of these keys, so a strings table must use the same
      // code points to match.
      return textKey("Paused \u2014 settings saved");
    case NimbraBackdropStatus::noWindow:
      return textKey("Select an ordinary app window to focus");
    case NimbraBackdropStatus::applying:
      return textKey("Applying background effect\u2026");
    case NimbraBackdropStatus::active:
      return textKey("Background effect active");
    case NimbraBackdropStatus::unverified:
      return textKey("Cannot verify window order \u2014 use Compatibility mode");
    case NimbraBackdropStatus::orderingUnavailable:
      // A long key is still one literal, so the key scan sees it whole.
      return textKey(
          "The window manager blocked background positioning \u2014 try Compatibility mode");
    case NimbraBackdropStatus::compatibility:
      return textKey("Compatibility mode: live window cutout");
    case NimbraBackdropStatus::needsAccessibility:
      return textKey("Compatibility mode needs Accessibility access");
  }
  // Reached only for a value outside the enum, and it gives an empty line.
  return {};
}

}  // namespace nimbra

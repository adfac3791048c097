/*
 * Picks the status-line notice for the panel capabilities: missing translucency wins over any blur
 * state, and only confirmed blur gives no notice.
 */
#include "overlay/GlassNotice.h"

#include "model/TextKey.h"

namespace nimbra {

std::optional<std::string> glassNoticeFor(const PanelCapabilities& capabilities) {
  if (!capabilities.translucent) {
    return textKey(
        "Live glass needs a compositing manager \u2014 showing a still, blurred picture of the "
        "desktop");
  }
  switch (capabilities.blur) {
    case BlurSupport::none:
      return textKey("The desktop cannot blur \u2014 glass is drawn without blur");
    case BlurSupport::unconfirmed:
      return textKey("Translucent, blur not confirmed");
    case BlurSupport::confirmed:
      break;
  }
  // Reached after confirmed, or for a blur value the switch does not name.
  return std::nullopt;
}

}  // namespace nimbra

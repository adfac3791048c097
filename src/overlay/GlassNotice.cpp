#include "overlay/GlassNotice.h"

namespace nimbra {

std::optional<std::string> glassNoticeFor(const PanelCapabilities& capabilities) {
  if (!capabilities.translucent) {
    return "Live glass needs a compositing manager \u2014 showing a still, blurred picture of the desktop";
  }
  switch (capabilities.blur) {
    case BlurSupport::none:
      return "The desktop cannot blur \u2014 glass is drawn without blur";
    case BlurSupport::unconfirmed:
      return "Translucent, blur not confirmed";
    case BlurSupport::confirmed:
      break;
  }
  return std::nullopt;
}

}  // namespace nimbra

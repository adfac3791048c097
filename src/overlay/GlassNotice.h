#pragma once

#include <optional>
#include <string>

#include "platform/PanelHost.h"

namespace nimbra {

// What the status line adds when the desktop cannot draw all of the glass,
// as an English lookup key; none when it can. Without a compositing manager
// the panels show a blurred still of the desktop; without blur the glass is
// drawn as a plain translucent layer.
std::optional<std::string> glassNoticeFor(const PanelCapabilities& capabilities);

}  // namespace nimbra

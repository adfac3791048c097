#pragma once

#include "preferences/GlassSurfaces.h"
#include "ui/theme/LiquidSurface.h"

namespace nimbra::ui {

// Content padded on every side, as wide as its column allows, on an untinted
// liquid surface of the card's corner radius.
class GlassCard : public LiquidSurface {
  Q_OBJECT

 public:
  explicit GlassCard(QWidget* parent = nullptr, int padding = int(GlassCardStyle::defaultPadding));
};

}  // namespace nimbra::ui

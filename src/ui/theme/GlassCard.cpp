/*
 * Sets up a liquid surface with the card corner radius and padding, stretching horizontally to
 * fill its column.
 */
#include "ui/theme/GlassCard.h"

namespace nimbra::ui {

GlassCard::GlassCard(QWidget* parent, int padding) : LiquidSurface(parent) {
  setCornerRadius(GlassCardStyle::cornerRadius);
  setPadding(padding);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

}  // namespace nimbra::ui

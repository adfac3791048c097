#pragma once

#include <QColor>
#include <QString>

namespace nimbra::ui {

// The filled button of a card's main action: the tint as its ground, white
// text, small size.
QString prominentButtonStyleSheet(const QColor& tint, double points);
// A button that reads as a link: the tint only, underlined on hover.
QString linkButtonStyleSheet(const QColor& tint, double points);

}  // namespace nimbra::ui

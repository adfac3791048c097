#pragma once

#include <QColor>
#include <QString>

namespace nimbra::ui {

struct ViewStyle;

// The filled button of a card's main action: the controls' tint as its
// ground, its text white on the light style's dark tint and dark on the
// dark style's pale one.
QString prominentButtonStyleSheet(const ViewStyle& style, double points);
// A button that reads as a link: the tint only, underlined on hover.
QString linkButtonStyleSheet(const QColor& tint, double points);

}  // namespace nimbra::ui

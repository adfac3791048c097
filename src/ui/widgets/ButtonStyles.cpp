#include "ui/widgets/ButtonStyles.h"

#include "ui/panel/PanelControls.h"

namespace nimbra::ui {

QString prominentButtonStyleSheet(const QColor& tint, double points) {
  return QStringLiteral(
             "QPushButton { font-size: %1px; color: white; background: %2; border: none;"
             " border-radius: 6px; padding: 4px 10px; }"
             "QPushButton:hover { background: %3; }"
             "QPushButton:pressed { background: %4; }")
      .arg(points)
      .arg(cssColor(tint), cssColor(tint.lighter(110)), cssColor(tint.darker(115)));
}

QString linkButtonStyleSheet(const QColor& tint, double points) {
  return QStringLiteral(
             "QPushButton { font-size: %1px; color: %2; background: transparent; border: none;"
             " padding: 0px; }"
             "QPushButton:hover { text-decoration: underline; }")
      .arg(points)
      .arg(cssColor(tint));
}

}  // namespace nimbra::ui

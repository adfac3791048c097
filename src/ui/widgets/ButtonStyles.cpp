/*
 * Builds Qt style sheets for two button looks: a filled main-action button and a link-like text
 * button.
 */
#include "ui/widgets/ButtonStyles.h"

#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"

namespace nimbra::ui {

QString prominentButtonStyleSheet(const ViewStyle& style, double points) {
  const QColor tint = style.controlTint();
  // White text on the light style; in the dark style the text takes the view's background colour.
  const QColor text = style.light ? QColor(Qt::white) : style.background();
  return QStringLiteral(
             "QPushButton { font-size: %1px; color: %2; background: %3; border: none;"
             " border-radius: 6px; padding: 4px 10px; }"
             "QPushButton:hover { background: %4; }"
             "QPushButton:pressed { background: %5; }")
      .arg(points)
      .arg(cssColor(text), cssColor(tint), cssColor(tint.lighter(110)), cssColor(tint.darker(115)));
}

// Transparent with no padding, so the button takes only the space of its text.
QString linkButtonStyleSheet(const QColor& tint, double points) {
  return QStringLiteral(
             "QPushButton { font-size: %1px; color: %2; background: transparent; border: none;"
             " padding: 0px; }"
             "QPushButton:hover { text-decoration: underline; }")
      .arg(points)
      .arg(cssColor(tint));
}

}  // namespace nimbra::ui

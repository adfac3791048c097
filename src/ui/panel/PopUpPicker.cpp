/*
 * Provides a combo box that paints itself in the panel's look. `setLook` stores four colours and
 * sets the palette and font of the drop-down list. `paintEvent` then draws the rounded field, its
 * outline, the up-down chevron and the current item's text, shortened to fit. Adding and choosing
 * items stays with QComboBox and its owner.
 */
#include "ui/panel/PopUpPicker.h"

#include <QAbstractItemView>
#include <QPainter>

#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr double kRadius = 6;
constexpr int kHeight = 22;
constexpr double kChevronPoints = 10;

}  // namespace

PopUpPicker::PopUpPicker(QWidget* parent) : QComboBox(parent) {
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  setFont(uiFont(12));
}

void PopUpPicker::setLook(const ViewStyle& style) {
  fill_ = style.light ? QColor(255, 255, 255, 180) : style.softSurface();
  stroke_ = style.stroke();
  text_ = defaultTextColor(style);
  chevron_ = style.secondary();
  QPalette palette = view()->palette();
  palette.setColor(QPalette::Base, style.surface());
  palette.setColor(QPalette::Text, text_);
  palette.setColor(QPalette::Highlight, style.selected());
  palette.setColor(QPalette::HighlightedText, style.primary());
  view()->setPalette(palette);
  view()->setFont(uiFont(12));
  update();
}

void PopUpPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The fill is inset by half a pixel so its edge sits inside the outline.
  const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.fillPath(roundedPath(field, kRadius), fill_);
  strokeRoundedOutline(painter, QRectF(rect()), kRadius, stroke_, 0.8);
  // The chevron gets a 16-pixel column that starts 22 pixels from the right edge, which leaves a
  // 6-pixel margin.
  const QRectF chevron(width() - 22.0, 0, 16, height());
  paintSymbol(painter, chevron, "chevron.up.chevron.down", chevron_, kChevronPoints);
  // A disabled picker draws its text in the chevron's secondary colour.
  painter.setPen(isEnabled() ? text_ : chevron_);
  painter.setFont(font());
  // The text runs from 10 pixels in to 26 pixels before the right edge, which leaves a 4-pixel gap
  // before the chevron. Longer text is cut with an ellipsis.
  const QRect textArea = rect().adjusted(10, 0, -26, 0);
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(currentText(), Qt::ElideRight, textArea.width()));
}

}  // namespace nimbra::ui

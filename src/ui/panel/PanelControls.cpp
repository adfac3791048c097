/*
 * Provides the shared look of the panel's controls. `cssColor` writes a colour in rgba() form, and
 * the slider and button builders fill their Qt style sheets with it from one ViewStyle.
 * `setLabelLook` sets a label's font and colour through its palette, and `SymbolLabel` and
 * `Divider` are small widgets drawn in those looks. Callers run these again for each new style.
 */
#include "ui/panel/PanelControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/ViewStyle.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {

// Channels are written as 0–255 integers and alpha as 0–1 with three decimals. For example,
// QColor(0, 0, 0, 40) becomes "rgba(0, 0, 0, 0.157)".
QString cssColor(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alphaF(), 0, 'f', 3);
}

QString sliderStyleSheet(const ViewStyle& style, bool mirrored) {
  QColor groove = style.stroke();
  // This alpha replaces whatever alpha the stroke colour had: 0.9 in light style and 0.6 in dark
  // style.
  groove.setAlphaF(style.light ? 0.9f : 0.6f);
  const QColor handleBorder = style.light ? QColor(0, 0, 0, 40) : QColor(0, 0, 0, 90);
  const QColor fill = style.accentDark();
  // The handle's -6px vertical margin centres the 16px handle on the 4px groove, since (16 − 4) /
  // 2 = 6.
  return QStringLiteral(
             "QSlider { min-height: 16px; max-height: 16px; background: transparent; }"
             "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
             "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
             "QSlider::add-page:horizontal { height: 4px; border-radius: 2px; background: %3; }"
             "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0;"
             " border-radius: 8px; background: %4; border: 1px solid %5; }")
      .arg(cssColor(groove), cssColor(mirrored ? groove : fill), cssColor(mirrored ? fill : groove),
           cssColor(style.light ? QColor(Qt::white) : style.primary()), cssColor(handleBorder));
}

QString borderedButtonStyleSheet(const ViewStyle& style, double points) {
  QColor fill = style.light ? QColor(255, 255, 255, 170) : style.softSurface();
  QColor pressed = style.selected();
  // `.arg(points)` fills %1 on its own. The multi-argument `.arg` that follows fills %2 through %7
  // in the order of its arguments.
  return QStringLiteral(
             "QPushButton { font-size: %1px; color: %2; background: %3; border: 0.8px solid %4;"
             " border-radius: 6px; padding: 3px 10px; }"
             "QPushButton:hover { border-color: %5; }"
             "QPushButton:pressed { background: %6; }"
             "QPushButton:disabled { color: %7; }")
      .arg(points)
      .arg(cssColor(defaultTextColor(style)), cssColor(fill), cssColor(style.stroke()),
           cssColor(style.accentDark()), cssColor(pressed), cssColor(style.secondary()));
}

QString borderlessButtonStyleSheet(const ViewStyle& style, double points) {
  QColor disabled = style.subInk();
  // Disabled text is the sub-ink colour at 55 % opacity. Enabled text uses the dark accent and
  // turns to the accent on hover.
  disabled.setAlphaF(0.55f);
  return QStringLiteral(
             "QToolButton, QPushButton { font-size: %1px; color: %2; background: transparent;"
             " border: none; padding: 2px 0px; text-align: left; }"
             "QToolButton:hover, QPushButton:hover { color: %3; }"
             "QToolButton:disabled, QPushButton:disabled { color: %4; }")
      .arg(points)
      .arg(cssColor(style.accentDark()), cssColor(style.accent()), cssColor(disabled));
}

void setLabelLook(QLabel* label, const QFont& font, const QColor& color) {
  label->setFont(font);
  QPalette palette = label->palette();
  // Both the WindowText and Text roles are set, so the colour holds whichever of the two the label
  // paints with.
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  label->setPalette(palette);
}

QColor defaultTextColor(const ViewStyle& style) {
  return style.light ? style.primary() : style.ink();
}

SymbolLabel::SymbolLabel(std::string_view symbol, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new QLabel(this)), symbol_(symbol) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // An empty symbol hides the icon. The layout then skips it along with its 6-pixel gap, so the
  // text starts at the left edge.
  if (symbol_.empty()) {
    icon_->hide();
  } else {
    icon_->setText(symbolText(symbol_));
    icon_->setAlignment(Qt::AlignCenter);
  }
  row->addWidget(icon_);
  row->addWidget(text_);
  // The trailing stretch keeps the symbol and its text together at the left.
  row->addStretch(1);
}

void SymbolLabel::setText(const QString& text) { text_->setText(text); }
QString SymbolLabel::text() const { return text_->text(); }

void SymbolLabel::setLook(const QFont& font, const QColor& textColor, const QColor& symbolColor) {
  setLabelLook(text_, font, textColor);
  // The symbol a little larger than the text, as symbols sit beside labels.
  const double points = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
  setLabelLook(icon_, symbolFont(points * 1.15), symbolColor);
  // The row is as tall as its text; the icon font's line is taller.
  icon_->setFixedHeight(QFontMetrics(font).height());
}

Divider::Divider(QWidget* parent) : QWidget(parent) {
  // The divider is one pixel tall and as wide as its layout allows.
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::setColor(const QColor& color) {
  color_ = color;
  // The new colour takes effect on the next paint, which `update` schedules.
  update();
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
}

}  // namespace nimbra::ui

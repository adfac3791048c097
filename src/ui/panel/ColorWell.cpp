/*
 * A small button that paints its colour inside a rounded frame and opens at most one colour dialog
 * at a time. refresh takes the colour, frame, stroke and dialog title from the owning view. The
 * dialog's colorSelected is forwarded as picked.
 */
#include "ui/panel/ColorWell.h"

#include <QColorDialog>
#include <QPainter>

#include "ui/ViewStyle.h"
#include "ui/theme/GlassPainter.h"

namespace nimbra::ui {

ColorWell::ColorWell(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("customColor"));
  setFixedSize(40, 18);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::refresh(const ViewStyle& style, const QColor& color, const QString& dialogTitle) {
  color_ = color;
  // A light look uses a translucent white frame (alpha 200); a dark look uses the palette's soft
  // surface.
  frame_ = style.light ? QColor(255, 255, 255, 200) : style.softSurface();
  stroke_ = style.stroke();
  dialogTitle_ = dialogTitle;
  update();
}

void ColorWell::openDialog() {
  // A second click raises the open dialog instead of creating another.
  if (dialog_) {
    dialog_->raise();
    return;
  }
  // Window-modal and not blocking, so the panel's loop keeps running; the
  // dialog offers no opacity, since the tint's strength has its own slider.
  dialog_ = new QColorDialog(color_, this);
  dialog_->setObjectName(QStringLiteral("customColorDialog"));
  dialog_->setWindowTitle(dialogTitle_);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog_, &QColorDialog::colorSelected, this, &ColorWell::picked);
  dialog_->open();
}

void ColorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outer(rect());
  painter.fillPath(roundedPath(outer, 5), frame_);
  strokeRoundedOutline(painter, outer, 5, stroke_, 0.8);
  // The colour fill is inset 3 pixels with radius 3, inside the frame's radius of 5.
  painter.fillPath(roundedPath(outer.adjusted(3, 3, -3, -3), 3), color_);
}

}  // namespace nimbra::ui

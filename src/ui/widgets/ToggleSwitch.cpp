/*
 * Draws an on/off switch on top of a checkable button. knob_ holds the position from 0 to 1, and
 * both the track colour and the knob's place are derived from it. The QVariantAnimation steps
 * knob_ when the user toggles. A state set from code jumps straight to the end value. Painting
 * mirrors the knob's travel in right-to-left layouts.
 */
#include "ui/widgets/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace nimbra::ui {
namespace {
// Fixed size of 38 by 22, with the knob 2 px inside the track and a 120 ms slide.
constexpr QSize kSize{38, 22};
constexpr double kInset = 2;
constexpr int kSlideMs = 120;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent), tint_(QColor(71, 99, 138)), slide_(new QVariantAnimation(this)) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(kSize);
  slide_->setDuration(kSlideMs);
  slide_->setEasingCurve(QEasingCurve::InOutQuad);
  // Each animation step stores the new position and repaints; paintEvent reads only knob_.
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    knob_ = v.toDouble();
    update();
  });
}

void ToggleSwitch::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

QSize ToggleSwitch::sizeHint() const { return kSize; }

void ToggleSwitch::checkStateSet() {
  // Set from the model: no animation, the knob is where the value is.
  slide_->stop();
  // Stopping first keeps a running slide from moving the knob away from the new value.
  knob_ = isChecked() ? 1 : 0;
  update();
}

void ToggleSwitch::nextCheckState() {
  QAbstractButton::nextCheckState();
  // The base class flips the state first, so isChecked() here is already the new state.
  slideTo(isChecked());
}

void ToggleSwitch::slideTo(bool on) {
  slide_->stop();
  // Starting from the current knob_ lets a toggle in mid-slide reverse smoothly from where the
  // knob is.
  slide_->setStartValue(knob_);
  slide_->setEndValue(on ? 1.0 : 0.0);
  slide_->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = track.height() / 2;
  QColor off = palette().color(QPalette::WindowText);
  off.setAlphaF(0.18f);
  QColor fill = off;
  const double k = knob_;
  // Each channel, alpha included, blends linearly from the faint "off" colour to the tint. At k =
  // 0.5 the fill is halfway between the two.
  fill.setRgbF(float(off.redF() + (tint_.redF() - off.redF()) * k),
               float(off.greenF() + (tint_.greenF() - off.greenF()) * k),
               float(off.blueF() + (tint_.blueF() - off.blueF()) * k),
               float(off.alphaF() + (tint_.alphaF() - off.alphaF()) * k));
  // A disabled switch keeps its colour at half opacity.
  if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(track, radius, radius);

  // The track is 37 by 21 after the half-pixel inset, so d = 17 and travel = 37 - 4 - 17 = 16. The
  // knob's left edge runs from 2.5 to 18.5.
  const double d = track.height() - 2 * kInset;
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  const double travel = track.width() - 2 * kInset - d;
  const double x = track.left() + kInset + travel * (mirrored ? 1 - k : k);
  const QRectF knob(x, track.top() + kInset, d, d);
  p.setBrush(QColor(0, 0, 0, 40));
  // A faint copy drawn 0.8 px lower serves as the knob's shadow.
  p.drawEllipse(knob.translated(0, 0.8));
  p.setBrush(Qt::white);
  p.drawEllipse(knob);
  if (hasFocus()) {
    QColor ring = tint_;
    ring.setAlphaF(0.5f);
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    // The focus ring is drawn 1 px outside the track, at half the tint's opacity.
    p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
  }
}

}  // namespace nimbra::ui

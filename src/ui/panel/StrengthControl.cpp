/*
 * Stacks a title row, a 0..100 slider and a two-ended legend. Each slider value change emits
 * edited with the value divided by 100. Press and release emit draggingChanged. refresh pushes
 * texts, colors and the model's value back in, with the slider's signals blocked. The slider's
 * style sheet depends on the light flag and the layout direction, and it is rebuilt only when
 * either differs from what the sheet was made for.
 */
#include "ui/panel/StrengthControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"

namespace nimbra::ui {

// NaN or infinity shows 0. Other values are clamped to 0..1, scaled and truncated: 0.76 gives 76,
// 1.5 gives 100, -0.2 gives 0.
int wholePercent(double strength) {
  if (!std::isfinite(strength)) return 0;
  // The nudge keeps a step that binary cannot hold exactly (0.29 * 100 is
  // 28.999...) on its own number; it is far below the 0.01 steps.
  return static_cast<int>(std::trunc(std::clamp(strength, 0.0, 1.0) * 100 + 1e-9));
}

StrengthControl::StrengthControl(std::string_view symbol, int spacing, QWidget* parent)
    : QWidget(parent),
      title_(new SymbolLabel(symbol, this)),
      percent_(new QLabel(this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      clear_(new QLabel(this)),
      hidden_(new QLabel(this)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(spacing);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  header->addWidget(title_, 1);
  header->addWidget(percent_);
  stack->addLayout(header);

  // Set here as well as in the style sheet, so the height is known before
  // the sheet is applied.
  slider_->setFixedHeight(16);
  slider_->setRange(0, 100);
  slider_->setSingleStep(1);
  slider_->setPageStep(10);
  slider_->setCursor(Qt::PointingHandCursor);
  stack->addWidget(slider_);
  // valueChanged fires on every change, including arrow-key steps of 1 (0.01) and page steps of 10
  // (0.1), not only on drags.
  connect(slider_, &QSlider::valueChanged, this, [this](int v) { Q_EMIT edited(v / 100.0); });
  connect(slider_, &QSlider::sliderPressed, this, [this] { Q_EMIT draggingChanged(true); });
  connect(slider_, &QSlider::sliderReleased, this, [this] { Q_EMIT draggingChanged(false); });

  auto* legend = new QHBoxLayout;
  legend->addWidget(clear_);
  legend->addStretch(1);
  legend->addWidget(hidden_);
  stack->addLayout(legend);
}

void StrengthControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The sheet is rebuilt only after the first refresh has set sliderLight_ and style_, and only
  // when the new direction differs from the one the sheet was made for.
  if (event->type() == QEvent::LayoutDirectionChange && sliderLight_ &&
      slider_->isRightToLeft() != sliderMirrored_) {
    applySliderLook();
  }
}

void StrengthControl::applySliderLook() {
  // The direction is recorded so changeEvent can tell when it flips.
  sliderMirrored_ = slider_->isRightToLeft();
  slider_->setStyleSheet(sliderStyleSheet(style_, sliderMirrored_));
}

void StrengthControl::refresh(const ViewStyle& style, const Texts& texts, double value) {
  title_->setText(texts.title);
  title_->setLook(uiFont(12), defaultTextColor(style), defaultTextColor(style));
  percent_->setText(texts.percent);
  setLabelLook(percent_, uiFont(12, QFont::Normal, FontDesign::monospaced), style.secondary());
  slider_->setAccessibleName(texts.accessibleName);
  // The sheet is rebuilt on the first call, while the optional is empty, or when the light flag
  // flips. Any other style change keeps the old sheet and the old style_.
  if (sliderLight_ != style.light) {
    sliderLight_ = style.light;
    style_ = style;
    applySliderLook();
  }
  {
    // Showing the model's value is not an edit.
    const QSignalBlocker quiet(slider_);
    // The value is rounded to the nearest step, so 0.768 puts the slider at 77. The percent text
    // next to it comes from `texts` and is not derived here.
    slider_->setValue(static_cast<int>(std::lround(value * 100)));
  }
  clear_->setText(texts.clearLegend);
  hidden_->setText(texts.hiddenLegend);
  setLabelLook(clear_, uiFont(10), style.secondary());
  setLabelLook(hidden_, uiFont(10), style.secondary());
}

QString StrengthControl::percentText() const { return percent_->text(); }
QString StrengthControl::title() const { return title_->text(); }

}  // namespace nimbra::ui

#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace nimbra::ui {

// An on/off switch: a rounded track with a knob that slides to the side of
// the current state. A checkable button underneath, so the keyboard (space),
// screen readers (a check box with its accessible name) and right-to-left
// layouts (the knob's "on" side mirrors) work as for any button.
class ToggleSwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);

  // The track's colour while on.
  void setTint(const QColor& tint);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  void slideTo(bool on);

  QColor tint_;
  double knob_ = 0;  // 0 off .. 1 on
  QVariantAnimation* slide_;
};

}  // namespace nimbra::ui

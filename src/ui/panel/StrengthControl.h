#pragma once

#include <QWidget>
#include <optional>
#include <string_view>

#include "ui/ViewStyle.h"

class QLabel;
class QSlider;

namespace nimbra::ui {

class SymbolLabel;

// The whole percent of a strength shown beside its slider: the fraction is
// dropped, not rounded (0.505 shows 50). Strengths are nominally 0 to 1.
int wholePercent(double strength);

// A strength slider with its title row ("Frosted strength" · 76%) and the
// "0% · Clear desktop" / "100% · Fully hidden" legend under it. The slider
// runs 0..100 for 0..1 in steps of 0.01.
class StrengthControl final : public QWidget {
  Q_OBJECT

 public:
  // `symbol` may be empty for a title without one.
  StrengthControl(std::string_view symbol, int spacing, QWidget* parent = nullptr);

  struct Texts {
    QString title;
    QString percent;
    QString accessibleName;
    QString clearLegend;
    QString hiddenLegend;
  };
  void refresh(const ViewStyle& style, const Texts& texts, double value);
  QSlider* slider() const { return slider_; }
  QString percentText() const;
  QString title() const;

 Q_SIGNALS:
  // The user moved the slider to `value` (0 to 1).
  void edited(double value);
  void draggingChanged(bool dragging);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applySliderLook();

  SymbolLabel* title_;
  QLabel* percent_;
  QSlider* slider_;
  QLabel* clear_;
  QLabel* hidden_;
  // The look and direction the slider's style sheet was made for; remade
  // only on a change.
  std::optional<bool> sliderLight_;
  bool sliderMirrored_ = false;
  ViewStyle style_;
};

}  // namespace nimbra::ui

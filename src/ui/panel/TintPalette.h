#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "model/NimbraColor.h"

class QLabel;

namespace nimbra::ui {

class ModelBinding;
struct ViewStyle;

// A swatch marks its preset only when the tint is exactly the preset's text:
// a hex that differs in letter case is another setting, not this preset.
inline bool swatchSelected(std::string_view presetHex, std::string_view tintHex) {
  return presetHex == tintHex;
}

// `format` with its first "%@" (or "%1$@") replaced by `first` and its
// second (or "%2$@") by `second`; "%%" becomes "%". For the one text that
// takes two values, the swatch's "name · hex" help.
QString fillTwo(const QString& format, const QString& first, const QString& second);

// One tint preset: a filled circle, ringed and checked when selected.
class TintSwatch final : public QAbstractButton {
  Q_OBJECT

 public:
  TintSwatch(const NimbraColor::TintPreset& preset, int diameter, QWidget* parent = nullptr);
  const NimbraColor::TintPreset& preset() const { return preset_; }
  void refresh(const ViewStyle& style, bool selected);
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NimbraColor::TintPreset preset_;
  int diameter_;
  bool selected_ = false;
  QColor ring_;
  QColor border_;
};

// "Tint palette" with the current hex, over a grid of eight columns of
// swatches, one per tint preset in list order.
class TintPalette final : public QWidget {
  Q_OBJECT

 public:
  TintPalette(ModelBinding& binding, int swatchDiameter, std::function<void()> wrote,
              QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);
  const std::vector<TintSwatch*>& swatches() const { return swatches_; }

 private:
  ModelBinding& binding_;
  std::function<void()> wrote_;
  QLabel* title_;
  QLabel* hex_;
  std::vector<TintSwatch*> swatches_;
};

}  // namespace nimbra::ui

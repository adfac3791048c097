#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <string>

#include "model/NimbraAppearanceMode.h"
#include "ui/ViewStyle.h"

class QLabel;

namespace nimbra::ui {

class LiquidSurface;
class ModelBinding;
class SymbolLabel;

// One segment of the appearance picker: the mode's name on a rounded
// selected ground when it is the current mode.
class AppearanceSegment final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 31;
  AppearanceSegment(NimbraAppearanceMode mode, QWidget* parent);
  NimbraAppearanceMode mode() const { return mode_; }
  void setLook(const ViewStyle& style);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A click asks the model; the mark shows what the model then says.
  void nextCheckState() override {}

 private:
  NimbraAppearanceMode mode_;
  ViewStyle style_;
};

// "App appearance": Automatic, Light or Dark as three segments, and a caption
// saying what the choice means now (the desktop's current look when
// automatic). A click changes the look of the whole interface at once.
class AppearancePicker final : public QWidget {
  Q_OBJECT

 public:
  explicit AppearancePicker(ModelBinding& binding, QWidget* parent = nullptr);

  // The caption for a mode; `desktopDark` is the desktop's look.
  static QString caption(ModelBinding& binding, NimbraAppearanceMode mode, bool desktopDark);

 private:
  void refresh();

  ModelBinding& binding_;
  SymbolLabel* header_;
  LiquidSurface* track_;
  std::array<AppearanceSegment*, 3> segments_{};
  QLabel* caption_;
};

}  // namespace nimbra::ui

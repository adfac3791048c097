#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/theme/GlassPainter.h"

class QLayout;

namespace nimbra::ui {

// A container that draws a liquid glass surface behind its children: the
// wash and material behind, the rim over them, and a soft drop shadow
// outside its own rectangle. The shadow does not take layout space: a
// sibling widget stacked just under the surface draws it, so neighbours in a
// layout sit where they would without it.
//
// The owner sets the look (light flag, radius, tint) whenever its view style
// changes; the surface keeps no other state.
//
// Padding is the widget's contents margins; a layout set through
// setContent() lies inside it with no margins of its own.
class LiquidSurface : public QWidget {
  Q_OBJECT

 public:
  explicit LiquidSurface(QWidget* parent = nullptr);
  ~LiquidSurface() override;

  void setLight(bool light);
  bool light() const { return params_.light; }
  void setCornerRadius(double radius);
  double cornerRadius() const { return params_.radius; }
  // Shown only where the desktop offers a true glass effect, i.e. not by the
  // blur-material renderer the program draws on Linux.
  void setTint(std::optional<QColor> tint);
  std::optional<QColor> tint() const { return params_.tint; }
  void setPadding(int padding);
  int padding() const { return padding_; }
  void setDropShadow(bool on);
  bool dropShadow() const { return dropShadow_; }

  // Installs `layout` inside the padding.
  void setContent(QLayout* layout);

  const LiquidSurfaceParams& params() const { return params_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void syncShadow();

  LiquidSurfaceParams params_;
  int padding_ = 0;
  bool dropShadow_ = true;
  bool syncing_ = false;
  QWidget* rim_ = nullptr;
  QPointer<QWidget> shadow_;
};

}  // namespace nimbra::ui

#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "ui/ViewStyle.h"

namespace nimbra::ui {

class ModelBinding;

// The settings window's own title area, where the desktop draws no frame
// around its windows (GNOME on Wayland): the window's title, a close button
// on the side the desktop puts it, and room to drag the window by (the
// desktop moves it) or to double-click it larger and back.
class SettingsTitleArea final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 38;

  SettingsTitleArea(ModelBinding& binding, QWidget* parent);
  QAbstractButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void placeCloseButton();

  ModelBinding& binding_;
  QAbstractButton* close_;
  ViewStyle style_;
};

}  // namespace nimbra::ui

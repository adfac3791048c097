#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace nimbra::ui {

class ModelBinding;
class SymbolLabel;

// The focus session: its remaining time, quick starts of 25 and 50
// minutes, play or pause, and reset.
class SessionControl final : public QWidget {
  Q_OBJECT

 public:
  explicit SessionControl(ModelBinding& binding, QWidget* parent = nullptr);

 private:
  void refresh();
  void refreshRunning();

  ModelBinding& binding_;
  SymbolLabel* title_;
  QLabel* time_;
  QPushButton* short_;
  QPushButton* long_;
  QToolButton* playPause_;
  QToolButton* reset_;
};

}  // namespace nimbra::ui

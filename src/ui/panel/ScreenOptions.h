#pragma once

#include <QWidget>

class QLabel;

namespace nimbra::ui {

class ModelBinding;
class ToggleSwitch;
struct ViewStyle;

// The panel's two switches for other screens: the backdrop on the focus
// window's screen only, and full-screen windows on other screens left clear.
class ScreenOptions final : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenOptions(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);

 private:
  void refreshSwitches();

  ModelBinding& binding_;
  QLabel* focusScreenLabel_;
  ToggleSwitch* focusScreen_;
  QLabel* fullScreenLabel_;
  ToggleSwitch* fullScreen_;
};

}  // namespace nimbra::ui

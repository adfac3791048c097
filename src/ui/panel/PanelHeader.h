#pragma once

#include <QWidget>

class QLabel;

namespace nimbra::ui {

class ModelBinding;
class NimbraMark;
class ToggleSwitch;
struct ViewStyle;

// The panel's first row: the brand mark, the product name with its line,
// and the switch that turns the backdrop on and off.
class PanelHeader final : public QWidget {
  Q_OBJECT

 public:
  explicit PanelHeader(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);
  void refreshSwitch();

 private:
  ModelBinding& binding_;
  NimbraMark* mark_;
  QLabel* title_;
  QLabel* subtitle_;
  ToggleSwitch* switch_;
};

}  // namespace nimbra::ui

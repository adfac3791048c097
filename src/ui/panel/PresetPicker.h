#pragma once

#include <QWidget>
#include <vector>

class QLabel;

namespace nimbra::ui {

class ModelBinding;
class PresetTile;
struct ViewStyle;

// "FOCUS MODE" with the current preset's subtitle (or "Custom settings"
// once the user changed a setting by hand), over one tile per preset.
class PresetPicker final : public QWidget {
  Q_OBJECT

 public:
  explicit PresetPicker(ModelBinding& binding, QWidget* parent = nullptr);
  void refresh(const ViewStyle& style);

 private:
  ModelBinding& binding_;
  QLabel* eyebrow_;
  QLabel* subtitle_;
  std::vector<PresetTile*> tiles_;
};

}  // namespace nimbra::ui

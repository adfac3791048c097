#pragma once

#include <QAbstractButton>

#include "model/NimbraPreset.h"

namespace nimbra::ui {

class ModelBinding;

// A preset is shown as chosen only while the settings are still exactly
// the preset's: once the user changed one, no tile is active.
inline bool presetTileActive(NimbraPreset tile, NimbraPreset current, bool customized) {
  return tile == current && !customized;
}

// One tile of the preset picker: the preset's symbol over its name on a
// liquid surface; a click applies the preset.
class PresetTile final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 68;

  PresetTile(ModelBinding& binding, NimbraPreset preset, QWidget* parent = nullptr);
  NimbraPreset preset() const { return preset_; }
  bool isActive() const { return active_; }
  // The outline's width as drawn (1.2 active, 0.6 otherwise).
  double outlineWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  ModelBinding& binding_;
  NimbraPreset preset_;
  bool active_ = false;
};

}  // namespace nimbra::ui

#pragma once

#include "ui/theme/GlassCard.h"

class QLabel;

namespace nimbra::ui {

class ModelBinding;
class NoteLine;
class UpdateCheckButton;

// "Software Updates": the check button and a note on how updates come, or
// that this build has no working update feed.
class UpdateSettingsCard final : public GlassCard {
  Q_OBJECT

 public:
  explicit UpdateSettingsCard(ModelBinding& binding, QWidget* parent = nullptr);

  // The note's English text.
  static const char* noteKey(bool configurationIsValid);

 private:
  void refresh();

  ModelBinding& binding_;
  NoteLine* title_;
  UpdateCheckButton* check_;
  QLabel* note_;
};

}  // namespace nimbra::ui

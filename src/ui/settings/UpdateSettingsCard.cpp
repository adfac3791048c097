/*
 * Shows the update settings on a glass card: a titled note line, an update-check button and a note
 * whose text depends on whether the update configuration is valid. refresh rewrites the texts and
 * colours from the model, and runs at construction and whenever updates, language or appearance
 * change.
 */
#include "ui/settings/UpdateSettingsCard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/UpdateCheckButton.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/theme/Fonts.h"

namespace nimbra::ui {

// Returns an untranslated key; refresh translates it. An invalid configuration selects the warning
// instead of the description of automatic checks.
const char* UpdateSettingsCard::noteKey(bool configurationIsValid) {
  return configurationIsValid
             ? textKey(
                   "Once you allow it, NIMBRA checks for updates automatically in the background.")
             : textKey("Update feed not configured.");
}

UpdateSettingsCard::UpdateSettingsCard(ModelBinding& binding, QWidget* parent)
    : GlassCard(parent, 18),
      binding_(binding),
      title_(new NoteLine("updatesTitle", "arrow.triangle.2.circlepath", this)),
      check_(new UpdateCheckButton(binding, UpdateCheckButton::Look::bordered, 12, this)),
      note_(pageLabel("updatesNote", this)) {
  setObjectName(QStringLiteral("updateSettingsCard"));
  auto* stack = new QVBoxLayout;
  stack->setSpacing(12);
  stack->addWidget(title_);
  // Keeps the button at its natural width on the leading edge instead of stretching it across the
  // card.
  stack->addWidget(check_, 0, Qt::AlignLeft);
  stack->addWidget(note_);
  setContent(stack);
  // A change in the update state can flip the configuration check, so it refreshes the note as
  // well.
  connect(&binding_, &ModelBinding::updatesChanged, this, &UpdateSettingsCard::refresh);
  connect(&binding_, &ModelBinding::languageChanged, this, &UpdateSettingsCard::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &UpdateSettingsCard::refresh);
  refresh();
}

void UpdateSettingsCard::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  setLight(style.light);
  title_->setText(text(binding_, "Software Updates"));
  // The title's text and its symbol share the primary ink.
  title_->setLook(uiFont(13, QFont::DemiBold), style.ink(), style.ink());
  // Reads the configuration's validity on each refresh, so the note follows the current state.
  note_->setText(text(binding_, noteKey(binding_.updates().configurationIsValid())));
  setLabelLook(note_, uiFont(11), style.subInk());
}

}  // namespace nimbra::ui

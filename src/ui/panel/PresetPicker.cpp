/*
 * Builds the "FOCUS MODE" heading with a subtitle at the right, above one PresetTile per
 * NimbraPreset in `allCases` order. The tiles follow the binding's signals and refresh themselves.
 * This widget's `refresh` only sets the heading texts and their looks.
 */
#include "ui/panel/PresetPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/NimbraPreset.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/PresetTile.h"
#include "ui/theme/Fonts.h"

namespace nimbra::ui {

PresetPicker::PresetPicker(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("presetPicker");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(11);

  eyebrow_ = new QLabel(this);
  subtitle_ = new QLabel(this);
  subtitle_->setObjectName("presetSubtitle");
  auto* heading = new QHBoxLayout;
  heading->addWidget(eyebrow_);
  heading->addStretch(1);
  heading->addWidget(subtitle_);
  column->addLayout(heading);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  // Every tile gets stretch factor 1, so all tiles share the row's width equally.
  for (NimbraPreset preset : allCases<NimbraPreset>()) {
    auto* tile = new PresetTile(binding_, preset, this);
    tiles_.push_back(tile);
    row->addWidget(tile, 1);
  }
  column->addLayout(row);
}

void PresetPicker::refresh(const ViewStyle& style) {
  auto& controller = binding_.controller();
  eyebrow_->setText(text(binding_, "FOCUS MODE"));
  setLabelLook(eyebrow_, withTracking(uiFont(10, QFont::Bold, FontDesign::rounded), 1.4),
               style.accent());
  // Once the settings are customized, the subtitle reads "Custom settings". Otherwise it shows the
  // current preset's subtitle key, translated.
  subtitle_->setText(controller.presetCustomized()
                         ? text(binding_, "Custom settings")
                         : text(binding_, std::string(subtitle(controller.preset()))));
  setLabelLook(subtitle_, uiFont(10, QFont::Medium), style.secondary());
}

}  // namespace nimbra::ui

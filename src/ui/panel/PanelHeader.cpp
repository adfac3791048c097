/*
 * Builds the panel's header row: the brand mark with a soft shadow, the title over its subtitle,
 * and the overlay switch. The switch and the controller's enabled state follow each other both
 * ways. Toggling the switch goes through `binding_.setIsEnabled`, and a `controllerChanged` for
 * `isEnabled` calls `refreshSwitch`, which sets the switch with its signals blocked.
 * `refresh(style)` only sets texts, colours and the shadow's strength.
 */
#include "ui/panel/PanelHeader.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/NimbraMark.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {

PanelHeader::PanelHeader(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("panelHeader");
  setFixedHeight(52);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(12);

  mark_ = new NimbraMark(binding_, 38, this);
  // The shadow is parented to the mark, and `setGraphicsEffect` makes the mark its owner.
  auto* shadow = new QGraphicsDropShadowEffect(mark_);
  shadow->setBlurRadius(10);  // Qt's radius is about twice a blur radius
  shadow->setOffset(0, 2);
  mark_->setGraphicsEffect(shadow);

  title_ = new QLabel(this);
  title_->setObjectName("panelTitle");
  subtitle_ = new QLabel(this);
  auto* names = new QVBoxLayout;
  names->setSpacing(4);
  names->addWidget(title_);
  names->addWidget(subtitle_);

  switch_ = new ToggleSwitch(this);
  switch_->setObjectName("focusOverlaySwitch");
  connect(switch_, &ToggleSwitch::toggled, this, [this](bool on) {
    // Writing only when the state differs skips calls where the switch already matches the
    // controller.
    if (on != binding_.controller().isEnabled()) binding_.setIsEnabled(on);
  });

  row->addWidget(mark_);
  row->addLayout(names);
  row->addStretch(1);
  row->addSpacing(7);
  row->addWidget(switch_);
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    if (p == ControllerProperty::isEnabled) refreshSwitch();
  });
  // This first sync gives the switch the controller's state before any change is signalled.
  refreshSwitch();
}

void PanelHeader::refresh(const ViewStyle& style) {
  if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(mark_->graphicsEffect())) {
    // The shadow's alpha is 28 in light style and 0 in dark style, so the shadow only shows in
    // light style.
    shadow->setColor(QColor(0, 0, 0, style.light ? 28 : 0));
  }
  title_->setText(text(binding_, "BRISVAL NIMBRA"));
  setLabelLook(title_, withTracking(uiFont(14.5, QFont::DemiBold, FontDesign::rounded), 0.85),
               style.primary());
  subtitle_->setText(text(binding_, "Less noise. More focus."));
  setLabelLook(subtitle_, uiFont(11, QFont::Medium), style.secondary());
  switch_->setTint(style.light ? style.accent() : style.accentDark());
  // The switch's own label is not shown; screen readers still say it.
  switch_->setAccessibleName(text(binding_, "Focus overlay"));
}

void PanelHeader::refreshSwitch() {
  // The blocker keeps `setChecked` from emitting `toggled`, so a state that came from the
  // controller is not written back to it.
  const QSignalBlocker quiet(switch_);
  switch_->setChecked(binding_.controller().isEnabled());
}

}  // namespace nimbra::ui

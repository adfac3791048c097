/*
 * Builds two labeled switches in a grid and keeps them in step with the controller's screen
 * settings. A click writes through the binding and then rereads the model through refreshSwitches.
 * A controllerChanged signal for either property does the same, so the switches show what the
 * controller holds, not what was clicked. refresh(style) is separate and only sets the translated
 * texts, fonts and tint, so the labels stay empty until a caller runs it.
 */
#include "ui/panel/ScreenOptions.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {

ScreenOptions::ScreenOptions(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      focusScreenLabel_(new QLabel(this)),
      focusScreen_(new ToggleSwitch(this)),
      fullScreenLabel_(new QLabel(this)),
      fullScreen_(new ToggleSwitch(this)) {
  setObjectName(QStringLiteral("screenOptions"));
  focusScreen_->setObjectName(QStringLiteral("focusScreenOnlySwitch"));
  fullScreen_->setObjectName(QStringLiteral("fullScreenClearSwitch"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  // Column 0 takes all spare width, so the wrapped labels push both switches to the right edge.
  grid->setColumnStretch(0, 1);
  for (QLabel* label : {focusScreenLabel_, fullScreenLabel_}) label->setWordWrap(true);
  grid->addWidget(focusScreenLabel_, 0, 0);
  grid->addWidget(focusScreen_, 0, 1, Qt::AlignVCenter);
  grid->addWidget(fullScreenLabel_, 1, 0);
  grid->addWidget(fullScreen_, 1, 1, Qt::AlignVCenter);

  connect(focusScreen_, &ToggleSwitch::clicked, this, [this](bool on) {
    // The switch has only two outcomes: off sends the backdrop back to every screen.
    binding_.setBackdropScreens(on ? BackdropScreens::focusScreen : BackdropScreens::every);
    // The model is reread right after the write, so both switches, and the enabled state of the
    // second, follow the click without waiting for a change signal.
    refreshSwitches();
  });
  connect(fullScreen_, &ToggleSwitch::clicked, this, [this](bool on) {
    binding_.setLeaveFullScreenClear(on);
    refreshSwitches();
  });
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    if (p == ControllerProperty::backdropScreens || p == ControllerProperty::leaveFullScreenClear) {
      refreshSwitches();
    }
  });
  refreshSwitches();
}

void ScreenOptions::refresh(const ViewStyle& style) {
  focusScreenLabel_->setText(text(binding_, "Focus window's screen only"));
  fullScreenLabel_->setText(text(binding_, "Leave full-screen windows on other screens clear"));
  for (QLabel* label : {focusScreenLabel_, fullScreenLabel_}) {
    setLabelLook(label, uiFont(11, QFont::Medium), style.ink());
  }
  focusScreen_->setAccessibleName(focusScreenLabel_->text());
  fullScreen_->setAccessibleName(fullScreenLabel_->text());
  for (ToggleSwitch* s : {focusScreen_, fullScreen_}) {
    s->setTint(style.light ? style.accent() : style.accentDark());
  }
}

void ScreenOptions::refreshSwitches() {
  const auto& c = binding_.controller();
  // Signals of both switches are blocked while their state is set from the model, so showing the
  // model is not taken as a change by anything listening to them.
  const QSignalBlocker quietFocus(focusScreen_);
  const QSignalBlocker quietFull(fullScreen_);
  const bool focusOnly = c.backdropScreens() == BackdropScreens::focusScreen;
  focusScreen_->setChecked(focusOnly);
  fullScreen_->setChecked(c.leaveFullScreenClear());
  // Only another screen with a backdrop can show a full-screen window to leave clear.
  fullScreen_->setEnabled(!focusOnly);
  // The label dims together with its switch, so the row reads as unavailable while only the focus
  // screen has a backdrop.
  fullScreenLabel_->setEnabled(!focusOnly);
}

}  // namespace nimbra::ui

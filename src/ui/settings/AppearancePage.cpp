/*
 * Builds the Appearance settings page under a page heading, in four cards: the interface look and
 * language, a live desktop preview, one tile per focus preset, and the backdrop controls together
 * with compatibility mode, the Accessibility request and Apply. Each build method creates its
 * card, records it in cards_ so refresh can switch it between light and dark, and keeps pointers
 * to the labels and controls that refresh fills. refresh reads the controller and the model and
 * rewrites every text, font, style and state on the page. It runs at construction, on language and
 * appearance changes, on the controller properties listed in the constructor, after the
 * compatibility box is clicked and each time the page is shown. The pickers, the preview, the
 * tiles and the backdrop controls receive the binding themselves and are not touched by refresh.
 */
#include "ui/settings/AppearancePage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/BackdropControls.h"
#include "ui/panel/DesktopPreview.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/PresetTile.h"
#include "ui/settings/AppearancePicker.h"
#include "ui/settings/LanguagePicker.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassCard.h"
#include "ui/widgets/ButtonStyles.h"

namespace nimbra::ui {
namespace {

// Returns a new layout with only its spacing set; each card takes it over through setContent.
QVBoxLayout* cardStack(int spacing) {
  auto* stack = new QVBoxLayout;
  stack->setSpacing(spacing);
  return stack;
}

}  // namespace

AppearancePage::AppearancePage(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      heading_(new PageHeading(textKey("NIMBRA  /  APPEARANCE"), textKey("Make space for clarity."),
                               textKey("Follow the system or choose your own Light / Dark look."),
                               this)) {
  setObjectName(QStringLiteral("appearancePage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(18);
  stack->addWidget(heading_);
  // The cards are built in page order and before refresh, which relies on the pointers these build
  // methods set.
  stack->addWidget(buildInterfaceCard());
  stack->addWidget(buildPreviewCard());
  stack->addWidget(buildPresetsCard());
  stack->addWidget(buildBackgroundCard());
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    using P = ControllerProperty;
    // Only properties that change the compatibility box, its note, the Accessibility button, the
    // feedback line or the status line lead to a refresh.
    if (p == P::compatibilityMode || p == P::stationaryAvailable || p == P::hasAccessibility ||
        p == P::applyFeedback ||
        p == P::backdropStatus || p == P::glassNotice) {
      refresh();
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &AppearancePage::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &AppearancePage::refresh);
  refresh();
}

QWidget* AppearancePage::buildInterfaceCard() {
  // emplace_back returns a reference to the stored element, so card is the same GlassCard pointer
  // that refresh later walks through in cards_.
  auto* card = cards_.emplace_back(new GlassCard(this));
  card->setObjectName(QStringLiteral("interfaceCard"));
  auto* stack = cardStack(11);
  interfaceEyebrow_ = pageLabel("interfaceEyebrow", card, false);
  interfaceRule_ = new Divider(card);
  stack->addWidget(interfaceEyebrow_);
  stack->addWidget(new AppearancePicker(binding_, card));
  stack->addWidget(interfaceRule_);
  stack->addWidget(new LanguagePicker(binding_, card));
  card->setContent(stack);
  return card;
}

QWidget* AppearancePage::buildPreviewCard() {
  auto* card = cards_.emplace_back(new GlassCard(this));
  auto* stack = cardStack(12);
  auto* header = new QHBoxLayout;
  previewEyebrow_ = pageLabel("previewEyebrow", card, false);
  previewNote_ = pageLabel("previewNote", card, false);
  header->addWidget(previewEyebrow_);
  header->addStretch(1);
  header->addWidget(previewNote_);
  stack->addLayout(header);
  stack->addWidget(new DesktopPreview(binding_, card));
  card->setContent(stack);
  return card;
}

QWidget* AppearancePage::buildPresetsCard() {
  auto* card = cards_.emplace_back(new GlassCard(this));
  auto* stack = cardStack(12);
  presetsEyebrow_ = pageLabel("presetsEyebrow", card, false);
  stack->addWidget(presetsEyebrow_);
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(9);
  // One tile for each value allCases yields, each with stretch 1, so all the tiles share the row's
  // width equally.
  for (const NimbraPreset preset : allCases<NimbraPreset>()) {
    tiles->addWidget(new PresetTile(binding_, preset, card), 1);
  }
  stack->addLayout(tiles);
  card->setContent(stack);
  return card;
}

QWidget* AppearancePage::buildBackgroundCard() {
  auto* card = cards_.emplace_back(new GlassCard(this));
  auto* stack = cardStack(16);
  backgroundEyebrow_ = pageLabel("backgroundEyebrow", card, false);
  backgroundRule_ = new Divider(card);
  compatibility_ = new QCheckBox(card);
  compatibility_->setObjectName(QStringLiteral("compatibilityMode"));
  // clicked is emitted only by user interaction and not by setChecked, so the setChecked in
  // refresh cannot feed back into setCompatibilityMode. refresh then shows whatever the controller
  // now reports.
  connect(compatibility_, &QCheckBox::clicked, this, [this](bool on) {
    binding_.setCompatibilityMode(on);
    refresh();
  });
  compatibilityNote_ = pageLabel("compatibilityNote", card);
  allowAccessibility_ = new QPushButton(card);
  allowAccessibility_->setObjectName(QStringLiteral("allowAccessibility"));
  connect(allowAccessibility_, &QPushButton::clicked, this,
          [this] { binding_.controller().askForAccessibility(); });
  auto* applyRow = new QHBoxLayout;
  applyRow->setSpacing(10);
  apply_ = new QPushButton(card);
  apply_->setObjectName(QStringLiteral("applySettings"));
  // Apply hands over to the controller; its result reaches the page through the applyFeedback and
  // backdropStatus changes.
  connect(apply_, &QPushButton::clicked, this, [this] { binding_.controller().applySettings(); });
  feedback_ = pageLabel("applyFeedback", card);
  applyRow->addWidget(apply_, 0, Qt::AlignVCenter);
  applyRow->addWidget(feedback_, 1, Qt::AlignVCenter);
  status_ = new NoteLine("backdropStatus", "info.circle", card);
  stack->addWidget(backgroundEyebrow_);
  stack->addWidget(new BackdropControls(binding_, BackdropControls::Form::full, card));
  stack->addWidget(backgroundRule_);
  stack->addWidget(compatibility_);
  stack->addWidget(compatibilityNote_);
  stack->addWidget(allowAccessibility_, 0, Qt::AlignLeading);
  stack->addLayout(applyRow);
  stack->addWidget(status_);
  card->setContent(stack);
  return card;
}

void AppearancePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Settings another view wrote are not echoed by the binding.
  refresh();
}

void AppearancePage::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  const auto& c = binding_.controller();
  heading_->refresh(binding_, style);
  // Every card recorded in cards_ switches together, so a card that is not recorded there would
  // keep its old look.
  for (GlassCard* card : cards_) card->setLight(style.light);
  setEyebrow(interfaceEyebrow_, text(binding_, "Interface appearance"), style);
  interfaceRule_->setColor(style.border());
  setEyebrow(previewEyebrow_, text(binding_, "Live focus preview"), style);
  previewNote_->setText(text(binding_, "ACTIVE WINDOW STAYS SHARP"));
  setLabelLook(previewNote_, withTracking(uiFont(9, QFont::Medium), 0.75), style.subInk());
  setEyebrow(presetsEyebrow_, text(binding_, "Focus presets"), style);
  setEyebrow(backgroundEyebrow_, text(binding_, "Background & motion"), style);
  backgroundRule_->setColor(style.border());

  compatibility_->setText(text(binding_, "Compatibility mode (moving focus cutout)"));
  compatibility_->setAccessibleName(compatibility_->text());
  compatibility_->setFont(uiFont(12, QFont::Medium));
  // Where the desktop cannot keep the backdrop below a window, compatibility
  // mode is the only one: shown on and fixed, the user's choice kept aside.
  compatibility_->setChecked(c.usesCompatibilityMode());
  // Enabled only where stationary mode exists. Elsewhere the box is frozen at whatever
  // usesCompatibilityMode returns.
  compatibility_->setEnabled(c.stationaryAvailable());
  // The note explains the enabled state: a caution text when the box can be changed, and an
  // explanation of the forced mode when it cannot.
  compatibilityNote_->setText(
      c.stationaryAvailable()
          ? text(binding_,
                 "Off by default. Enable only when the window manager will not position the "
                 "stationary layer. This alternative follows the focused window and needs "
                 "Accessibility permission.")
          : text(binding_,
                 "Stationary mode is not available on this desktop, so the backdrop always "
                 "follows the focused window here. Your choice is kept for desktops that offer "
                 "it."));
  setLabelLook(compatibilityNote_, uiFont(11), style.subInk());
  // For example, compatibility mode on with no permission shows the button. Compatibility mode
  // off, or the permission already granted, hides it.
  allowAccessibility_->setVisible(
      wantsAccessibilityButton(c.usesCompatibilityMode(), c.hasAccessibility()));
  allowAccessibility_->setText(text(binding_, "Allow Accessibility"));
  allowAccessibility_->setAccessibleName(allowAccessibility_->text());
  allowAccessibility_->setStyleSheet(borderedButtonStyleSheet(style, 12));

  apply_->setText(text(binding_, "Apply Settings"));
  apply_->setAccessibleName(apply_->text());
  apply_->setStyleSheet(prominentButtonStyleSheet(style, 12));
  // Both lines are copied from model strings on each refresh; an empty string leaves the line
  // blank.
  feedback_->setText(QString::fromStdString(binding_.model().feedbackText()));
  setLabelLook(feedback_, uiFont(11), style.subInk());
  status_->setText(QString::fromStdString(binding_.model().statusLine()));
  status_->setLook(uiFont(11), style.subInk(), style.subInk());
}

}  // namespace nimbra::ui

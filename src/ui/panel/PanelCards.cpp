/*
 * Builds three panel cards: the backdrop settings with "Apply Settings" and its feedback line, the
 * locked-window card, and the accessibility permission callout. Each constructor lays its widgets
 * out once inside a glass or liquid surface through `column` and wires its buttons straight to
 * controller actions. Nothing sets the texts, colours or style sheets there; each card's
 * `refresh(style)` sets all of them from the binding's texts, model and controller, so a card
 * shows up blank until its first refresh. `PermissionCallout::wanted` needs no instance and tells
 * whether the callout belongs in the panel at all.
 */
#include "ui/panel/PanelCards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/BackdropControls.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/WindowSelectionMenu.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassCard.h"
#include "ui/theme/Icons.h"
#include "ui/theme/LiquidSurface.h"
#include "ui/widgets/ButtonStyles.h"

namespace nimbra::ui {
namespace {

// `surface` fills `outer`; returns the column inside the surface's padding.
QVBoxLayout* column(QWidget* outer, LiquidSurface* surface, int spacing) {
  // `outer` gets a zero-margin layout whose only item is the surface, so the surface fills it
  // exactly. The returned layout goes to `setContent`, so the surface's own padding frames it, and
  // callers must add their widgets there rather than to `outer`.
  auto* own = new QVBoxLayout(outer);
  own->setContentsMargins(0, 0, 0, 0);
  own->addWidget(surface);
  auto* inner = new QVBoxLayout;
  inner->setSpacing(spacing);
  surface->setContent(inner);
  return inner;
}

// Plain text format keeps a translated or model-supplied text that contains markup from being read
// as rich text. Word wrap lets long texts break within the card's width.
QLabel* wrappingLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

BackdropCard::BackdropCard(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("backdropCard");
  card_ = new GlassCard(this, 15);
  auto* inner = column(this, card_, 12);
  controls_ = new BackdropControls(binding_, BackdropControls::Form::compact, card_);
  apply_ = new QPushButton(card_);
  apply_->setObjectName("applySettings");
  feedback_ = wrappingLabel(card_, "applyFeedback");
  feedback_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  // A fixed height keeps the card from growing or shrinking as the feedback text changes. Text
  // that needs more room than this is clipped.
  feedback_->setFixedHeight(29);
  inner->addWidget(controls_);
  inner->addWidget(apply_, 0, Qt::AlignLeading);
  inner->addWidget(feedback_);
  // Applying only calls the controller. The feedback label shows the result on the next `refresh`,
  // which reads `model().feedbackText()`.
  connect(apply_, &QPushButton::clicked, this, [this] { binding_.controller().applySettings(); });
}

void BackdropCard::refresh(const ViewStyle& style) {
  card_->setLight(style.light);
  apply_->setText(text(binding_, "Apply Settings"));
  apply_->setIcon(
      symbolIcon("arrow.clockwise", style.light ? QColor(Qt::white) : style.background(), 13));
  apply_->setStyleSheet(prominentButtonStyleSheet(style, 11));
  // The feedback comes from the model as a std::string and is converted as UTF-8.
  feedback_->setText(QString::fromStdString(binding_.model().feedbackText()));
  setLabelLook(feedback_, uiFont(10), style.subInk());
}

FocusWindowCard::FocusWindowCard(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("focusWindowCard");
  card_ = new GlassCard(this, 15);
  auto* inner = column(this, card_, 9);

  heading_ = new SymbolLabel("lock.fill", card_);
  heading_->setObjectName("lockedFocusHeading");
  reload_ = new QToolButton(card_);
  reload_->setObjectName("reloadWindows");
  reload_->setAutoRaise(true);
  reload_->setCursor(Qt::PointingHandCursor);
  // The stretch pushes the reload button to the row's right edge, with the heading at the left.
  auto* top = new QHBoxLayout;
  top->addWidget(heading_);
  top->addStretch(1);
  top->addWidget(reload_);
  inner->addLayout(top);

  window_ = new QLabel(card_);
  window_->setObjectName("lockedWindowName");
  window_->setTextFormat(Qt::PlainText);
  menu_ = new WindowSelectionMenu(binding_, card_);
  hint_ = wrappingLabel(card_, "accessibilityHint");
  enable_ = new QPushButton(card_);
  enable_->setObjectName("enableAccessibility");
  inner->addWidget(window_);
  inner->addWidget(menu_);
  inner->addWidget(hint_);
  inner->addWidget(enable_, 0, Qt::AlignLeading);
  // Choosing another window is left to `menu_`, which holds the binding itself. This card only
  // forwards reload and permission requests.
  connect(reload_, &QToolButton::clicked, this,
          [this] { binding_.controller().reloadFocusWindows(); });
  connect(enable_, &QPushButton::clicked, this,
          [this] { binding_.controller().askForAccessibility(); });
}

void FocusWindowCard::refresh(const ViewStyle& style) {
  auto& controller = binding_.controller();
  card_->setLight(style.light);
  heading_->setText(text(binding_, "Locked focus"));
  heading_->setLook(uiFont(12, QFont::DemiBold), defaultTextColor(style), defaultTextColor(style));
  reload_->setIcon(symbolIcon("arrow.clockwise", style.bronze(), 15));
  reload_->setToolTip(text(binding_, "Refresh the available windows"));
  // The accessible name copies the translated tooltip, so screen readers say the same words that
  // hovering shows.
  reload_->setAccessibleName(reload_->toolTip());
  const auto& pinned = controller.pinnedWindow();
  // A window's name is data: never looked up, shown without control characters.
  window_->setText(pinned ? dataText(pinned->displayName())
                          : text(binding_, "No focused window selected"));
  setLabelLook(window_, uiFont(11), style.subInk());
  // The hint and its button appear only while the controller lacks accessibility. Their texts and
  // looks are still set while they are hidden, so both are current whenever they become visible.
  const bool needsPermission = !controller.hasAccessibility();
  hint_->setVisible(needsPermission);
  enable_->setVisible(needsPermission);
  hint_->setText(
      text(binding_,
           "Enable Accessibility in your desktop settings to reliably raise a specific window. "
           "Other windows cannot always be locked by the desktop."));
  setLabelLook(hint_, uiFont(10), style.subInk());
  enable_->setText(text(binding_, "Enable Accessibility"));
  enable_->setStyleSheet(borderlessButtonStyleSheet(style, 10));
}

PermissionCallout::PermissionCallout(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("permissionCallout");
  surface_ = new LiquidSurface(this);
  // The callout uses a plain liquid surface with its own 12-point corner radius and padding
  // instead of a glass card.
  surface_->setCornerRadius(12);
  surface_->setPadding(12);
  auto* inner = column(this, surface_, 7);
  heading_ = new SymbolLabel("hand.raised", surface_);
  heading_->setObjectName("calloutHeading");
  body_ = wrappingLabel(surface_, "calloutBody");
  allow_ = new QPushButton(surface_);
  allow_->setObjectName("allowAccess");
  openSettings_ = new QPushButton(surface_);
  openSettings_->setObjectName("openPrivacySettings");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(allow_);
  buttons->addWidget(openSettings_);
  // The trailing stretch keeps both buttons packed at the left.
  buttons->addStretch(1);
  inner->addWidget(heading_);
  inner->addWidget(body_);
  inner->addLayout(buttons);
  connect(allow_, &QPushButton::clicked, this,
          [this] { binding_.controller().askForAccessibility(); });
  connect(openSettings_, &QPushButton::clicked, this,
          [this] { binding_.controller().openAccessibilitySettings(); });
}

// The callout is wanted only when compatibility mode is on and accessibility is missing. With
// compatibility mode off it is false whatever the permission.
bool PermissionCallout::wanted(ModelBinding& binding) {
  return binding.controller().usesCompatibilityMode() && !binding.controller().hasAccessibility();
}

void PermissionCallout::refresh(const ViewStyle& style) {
  surface_->setLight(style.light);
  heading_->setText(text(binding_, "Accessibility permission required"));
  heading_->setLook(uiFont(12, QFont::DemiBold), defaultTextColor(style), defaultTextColor(style));
  body_->setText(
      text(binding_,
           "Compatibility mode needs window positions. The standard stationary layer does not "
           "require Accessibility access."));
  setLabelLook(body_, uiFont(11), style.secondary());
  allow_->setText(text(binding_, "Allow Access"));
  allow_->setStyleSheet(borderedButtonStyleSheet(style, 11));
  openSettings_->setText(text(binding_, "Open Privacy Settings"));
  // "Open Privacy Settings" is drawn as a link in the control tint, second to the bordered "Allow
  // Access".
  openSettings_->setStyleSheet(linkButtonStyleSheet(style.controlTint(), 11));
}

}  // namespace nimbra::ui

/*
 * Builds the general settings page as one vertical stack: a heading, four glass cards and a
 * footer. The build methods only create widgets, store them in members and wire user actions to
 * the binding; they set no text, state or colour. refresh writes all of that from the controller,
 * the model and a fresh ViewStyle. It runs last in the constructor, again on the listed controller
 * properties and on language or appearance changes, and each time the page is shown. refresh
 * dereferences every member widget, so all five build calls must come before the first refresh.
 */
#include "ui/settings/GeneralPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/ShortcutKeys.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassCard.h"
#include "ui/theme/Icons.h"
#include "ui/widgets/ButtonStyles.h"
#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {
namespace {

// The global shortcut as a Linux keyboard names its keys.
constexpr const char* kShortcut = textKey("Ctrl  Alt  Super  F");
constexpr const char* kShortcutUnavailable = textKey("Shortcut unavailable");

// A horizontal layout with zero margins and the given spacing, created without a parent. The
// caller hands it to a card's setContent or to a parent layout.
QHBoxLayout* plainRow(int spacing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

}  // namespace

// Returns an English key, not shown text. refresh translates it through text() and then passes it
// through withDesktopShortcut before the badge shows it.
const char* GeneralPage::shortcutKey(bool hotkeyAvailable) {
  return hotkeyAvailable ? kShortcut : kShortcutUnavailable;
}

GeneralPage::GeneralPage(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      heading_(new PageHeading(textKey("NIMBRA  /  GENERAL"), textKey("A quieter workspace."),
                               textKey("Fine-tune how NIMBRA creates room for focus."), this)) {
  setObjectName(QStringLiteral("generalPage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(17);
  stack->addWidget(heading_);
  stack->addWidget(buildBrandCard());
  stack->addWidget(buildPreferencesCard());
  stack->addWidget(buildScreensCard());
  stack->addWidget(buildShortcutCard());
  stack->addWidget(buildFooter());
  // Only these controller properties change what this page shows. Changes to any other property do
  // not trigger a refresh here.
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    using P = ControllerProperty;
    if (p == P::isEnabled || p == P::launchAtLogin || p == P::loginError ||
        p == P::hotkeyAvailable || p == P::backdropStatus || p == P::glassNotice ||
        p == P::stationaryAvailable || p == P::animations || p == P::backdropScreens ||
        p == P::leaveFullScreenClear) {
      refresh();
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &GeneralPage::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &GeneralPage::refresh);
  // Until this first refresh runs, every label is empty and every switch is off.
  refresh();
}

QWidget* GeneralPage::buildBrandCard() {
  brandCard_ = new GlassCard(this, 17);
  auto* row = plainRow(15);
  row->addWidget(brandMark(binding_, 63, brandCard_), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(5);
  slogan_ = pageLabel("brandSlogan", brandCard_);
  sloganNote_ = pageLabel("brandNote", brandCard_);
  texts->addWidget(slogan_);
  texts->addWidget(sloganNote_);
  row->addLayout(texts, 1);
  brandCard_->setContent(row);
  return brandCard_;
}

QWidget* GeneralPage::buildPreferencesCard() {
  preferencesCard_ = new GlassCard(this);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(14);
  overlay_ = new PreferenceRow("focusOverlay", "circle.dotted.circle", textKey("Focus overlay"),
                               textKey("Keep the active window clear and soften the rest."),
                               preferencesCard_);
  // Writes only when the switch differs from the controller. refresh's setChecked emits toggled,
  // and this check keeps that echo from writing the same value back to the binding.
  connect(overlay_->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
    if (on != binding_.controller().isEnabled()) binding_.setIsEnabled(on);
  });
  rule_ = new Divider(preferencesCard_);
  login_ = new PreferenceRow("launchAtLogin", "power", textKey("Launch at login"),
                             textKey("Have NIMBRA ready when you log in."), preferencesCard_);
  // The switch asks; it then shows whatever the login item really is.
  connect(login_->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
    binding_.setLaunchAtLogin(on);
    // Re-reads the controller at once, so the switch ends up showing c.launchAtLogin() rather than
    // the click, and loginError_ appears if an error was set.
    refresh();
  });
  loginError_ = pageLabel("loginError", preferencesCard_);
  loginNote_ = pageLabel("loginNote", preferencesCard_);
  for (QWidget* w :
       std::initializer_list<QWidget*>{overlay_, rule_, login_, loginError_, loginNote_}) {
    stack->addWidget(w);
  }
  preferencesCard_->setContent(stack);
  return preferencesCard_;
}

// How the backdrop comes and goes, and which screens it covers.
QWidget* GeneralPage::buildScreensCard() {
  screensCard_ = new GlassCard(this);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(14);
  animations_ = new PreferenceRow("animations", "circle.lefthalf.filled", textKey("Animations"),
                                  textKey("Fade the backdrop in and out."), screensCard_);
  // Listens to clicked rather than toggled. clicked does not fire on setChecked, so refresh never
  // writes back to the binding through these three switches.
  connect(animations_->toggle(), &QAbstractButton::clicked, this,
          [this](bool on) { binding_.setAnimations(on); });
  focusScreenOnly_ = new PreferenceRow(
      "focusScreenOnly", "macwindow.on.rectangle", textKey("Focus window's screen only"),
      textKey("Backdrop on the focus window's screen; other screens stay clear."), screensCard_);
  // Checked maps to focusScreen and unchecked to every; refresh maps back with the matching
  // comparison.
  connect(focusScreenOnly_->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
    binding_.setBackdropScreens(on ? BackdropScreens::focusScreen : BackdropScreens::every);
  });
  fullScreenClear_ = new PreferenceRow(
      "fullScreenClear", "play.fill", textKey("Leave full-screen windows on other screens clear"),
      textKey("A video played full-screen on another screen is not softened."), screensCard_);
  connect(fullScreenClear_->toggle(), &QAbstractButton::clicked, this,
          [this](bool on) { binding_.setLeaveFullScreenClear(on); });
  stack->addWidget(animations_);
  // A divider goes before each of the two later rows, so animations_ has none above it.
  // screenRules_ keeps both dividers so refresh can recolour them.
  for (PreferenceRow* row : {focusScreenOnly_, fullScreenClear_}) {
    screenRules_.push_back(new Divider(screensCard_));
    stack->addWidget(screenRules_.back());
    stack->addWidget(row);
  }
  screensCard_->setContent(stack);
  return screensCard_;
}

QWidget* GeneralPage::buildShortcutCard() {
  shortcutCard_ = new GlassCard(this);
  auto* row = plainRow(14);
  keyboard_ = pageLabel("keyboardSymbol", shortcutCard_, false);
  keyboard_->setText(symbolText("keyboard"));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  shortcutTitle_ = pageLabel("shortcutTitle", shortcutCard_);
  shortcutNote_ = pageLabel("shortcutNote", shortcutCard_);
  texts->addWidget(shortcutTitle_);
  texts->addWidget(shortcutNote_);
  badge_ = new LiquidSurface(shortcutCard_);
  badge_->setObjectName(QStringLiteral("shortcutBadge"));
  badge_->setCornerRadius(8);
  // The badge's text label is parented to the surface, not the card, so it is drawn inside the
  // badge.
  badgeText_ = pageLabel("shortcutBadgeText", badge_, false);
  // The surface lays its content out without margins: the label keeps the
  // badge's room around the keys.
  badgeText_->setContentsMargins(12, 9, 12, 9);
  auto* inner = new QHBoxLayout;
  inner->addWidget(badgeText_);
  badge_->setContent(inner);
  row->addWidget(keyboard_, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  row->addWidget(badge_, 0, Qt::AlignVCenter);
  shortcutCard_->setContent(row);
  return shortcutCard_;
}

QWidget* GeneralPage::buildFooter() {
  auto* footer = new QWidget(this);
  auto* stack = new QVBoxLayout(footer);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  orderingNote_ = new NoteLine("orderingNote", "info.circle", footer);
  stack->addWidget(orderingNote_);
  auto* row = plainRow(10);
  apply_ = new QPushButton(footer);
  apply_->setObjectName(QStringLiteral("applySettings"));
  apply_->setCursor(Qt::PointingHandCursor);
  // Calls the controller directly rather than a binding setter. status_ shows the new state only
  // when a later refresh runs, for instance on a backdropStatus change.
  connect(apply_, &QPushButton::clicked, this, [this] { binding_.controller().applySettings(); });
  status_ = pageLabel("backdropStatus", footer);
  row->addWidget(apply_, 0, Qt::AlignVCenter);
  row->addWidget(status_, 1, Qt::AlignVCenter);
  stack->addLayout(row);
  return footer;
}

void GeneralPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Another view may have written a setting meanwhile without telling this
  // page (the binding does not echo a write to any view).
  refresh();
}

void GeneralPage::refresh() {
  // The style is taken afresh on every refresh, so a light or dark change reaches each card
  // through setLight.
  const ViewStyle style = ViewStyle::of(binding_);
  const auto& c = binding_.controller();
  heading_->refresh(binding_, style);
  for (GlassCard* card : {brandCard_, preferencesCard_, screensCard_, shortcutCard_}) {
    card->setLight(style.light);
  }

  slogan_->setText(text(binding_, "Less noise. More focus."));
  setLabelLook(slogan_, uiFont(17, QFont::DemiBold, FontDesign::rounded), style.ink());
  sloganNote_->setText(text(binding_, "Everything you need, without the distractions."));
  setLabelLook(sloganNote_, uiFont(11), style.subInk());

  overlay_->refresh(binding_, style);
  overlay_->toggle()->setChecked(c.isEnabled());
  rule_->setColor(style.border());
  login_->refresh(binding_, style);
  login_->toggle()->setChecked(c.launchAtLogin());
  // The error is already a message in words; it is shown as it came.
  loginError_->setVisible(c.loginError().has_value());
  // With no error, the label is hidden and its text is set to empty, so a stale message never
  // lingers behind it.
  loginError_->setText(QString::fromStdString(c.loginError().value_or(std::string{})));
  // The error colour is the same fixed red in every style.
  setLabelLook(loginError_, uiFont(10.5), QColor(214, 48, 49));
  loginNote_->setText(text(binding_,
                           "Launch at login adds NIMBRA to the autostart programs of your "
                           "desktop session; it starts this copy of the program."));
  setLabelLook(loginNote_, uiFont(10.5), style.subInk());

  animations_->refresh(binding_, style);
  animations_->toggle()->setChecked(c.animations());
  focusScreenOnly_->refresh(binding_, style);
  // The switch is checked only for focusScreen; any other value shows as unchecked.
  focusScreenOnly_->toggle()->setChecked(c.backdropScreens() == BackdropScreens::focusScreen);
  fullScreenClear_->refresh(binding_, style);
  fullScreenClear_->toggle()->setChecked(c.leaveFullScreenClear());
  // Only another screen can show a full-screen window the rule leaves clear.
  fullScreenClear_->setEnabled(c.backdropScreens() == BackdropScreens::every);
  for (Divider* rule : screenRules_) rule->setColor(style.border());

  setLabelLook(keyboard_, symbolFont(19), style.bronze());
  shortcutTitle_->setText(text(binding_, "Quick focus shortcut"));
  setLabelLook(shortcutTitle_, uiFont(12.5, QFont::DemiBold), defaultTextColor(style));
  shortcutNote_->setText(text(binding_, "Toggle NIMBRA from anywhere."));
  setLabelLook(shortcutNote_, uiFont(11), style.subInk());
  badge_->setLight(style.light);
  // The key is chosen by hotkeyAvailable, translated, then passed to withDesktopShortcut. For
  // example, with hotkeyAvailable false, the badge shows the translated "Shortcut unavailable"
  // after that pass.
  badgeText_->setText(withDesktopShortcut(text(binding_, shortcutKey(c.hotkeyAvailable()))));
  setLabelLook(badgeText_, uiFont(12, QFont::Medium, FontDesign::monospaced), style.bronze());

  orderingNote_->setText(text(binding_,
                              "Stationary mode attempts to put glass behind the active window. "
                              "The window manager can prevent this ordering."));
  orderingNote_->setLook(uiFont(11), style.subInk(), style.subInk());
  apply_->setText(text(binding_, "Apply Settings"));
  // The accessible name follows the translated label, so it changes language together with the
  // visible text.
  apply_->setAccessibleName(apply_->text());
  apply_->setStyleSheet(prominentButtonStyleSheet(style, 12));
  // The status line is a finished string from the model and is not passed through text().
  status_->setText(QString::fromStdString(binding_.model().statusLine()));
  setLabelLook(status_, uiFont(10.5), style.subInk());
}

}  // namespace nimbra::ui

/*
 * Builds the panel's footer row of borderless tool buttons and keeps their tint, texts and menus
 * in step with the binding. The constructor creates the buttons, lays them out and wires their
 * clicks to the class's own signals. It connects language and appearance changes to refresh and
 * calls refresh once, so the buttons have faces before they are shown. refresh takes the tint from
 * light_ and updates every button. It also builds both pull-down menus anew and deletes the
 * previous ones. Each menu action writes its choice back through the binding.
 */
#include "ui/panel/FooterToolbar.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

#include "ui/ModelBinding.h"
#include "ui/ShortcutKeys.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr int kControlHeight = 28;
constexpr int kIconSize = 16;
constexpr int kLanguageWidth = 57;
constexpr int kAppearanceWidth = 43;

// Tint of every control of the footer.
QColor footerTint(bool light) {
  // Two fixed colours, so the footer's tint depends only on light_.
  return light ? QColor::fromRgbF(0.33f, 0.40f, 0.49f) : QColor::fromRgbF(0.76f, 0.82f, 0.90f);
}

// A width of 0 leaves the width free. The settings button uses this to size itself to its text, up
// to its maximum.
void makeBorderless(QToolButton* button, int width) {
  button->setAutoRaise(true);
  // TabFocus lets the keyboard reach the buttons while a mouse click does not take focus.
  button->setFocusPolicy(Qt::TabFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(kControlHeight);
  if (width > 0) button->setFixedWidth(width);
  // No arrow on the pull-downs' faces: the face itself says what it opens.
  button->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0; }");
}

// Changes only the two text roles of the button's own palette; its other colours are kept.
void tintText(QToolButton* button, const QColor& tint) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, tint);
  palette.setColor(QPalette::WindowText, tint);
  button->setPalette(palette);
}

}  // namespace

QString languageFaceCode(const std::string& effectiveCode) {
  // Takes at most two characters, so an empty code gives an empty face and "pt-BR" gives "PT".
  return QString::fromStdString(effectiveCode).left(2).toUpper();
}

FooterToolbar::FooterToolbar(ModelBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setObjectName("footer");
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  // Only side margins are set; the row's height comes from the fixed kHeight.
  row->setContentsMargins(15, 0, 15, 0);
  row->setSpacing(8);

  settings_ = new QToolButton(this);
  settings_->setObjectName("footerSettings");
  makeBorderless(settings_, 0);
  settings_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  settings_->setFont(uiFont(11, QFont::Medium));
  settings_->setMaximumWidth(kSettingsMaxWidth);
  // It gives way first when the row is short.
  settings_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The keyboard and quit buttons are fixed at 25 wide and show only an icon.
  keyboard_ = iconButton(25);
  keyboard_->setObjectName("footerKeyboard");
  language_ = new QToolButton(this);
  language_->setObjectName("footerLanguage");
  appearance_ = new QToolButton(this);
  appearance_->setObjectName("footerAppearance");
  for (auto* pull : {language_, appearance_}) {
    makeBorderless(pull, pull == language_ ? kLanguageWidth : kAppearanceWidth);
    // InstantPopup opens the menu as soon as the button is pressed, since these buttons have no
    // other action.
    pull->setPopupMode(QToolButton::InstantPopup);
    pull->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pull->setFont(uiFont(10, QFont::Medium));
  }
  quit_ = iconButton(25);
  quit_->setObjectName("footerQuit");

  row->addWidget(settings_);
  row->addWidget(keyboard_);
  // The stretch pushes the language, appearance and quit buttons to the right end. The extra 2 is
  // added to the row's usual spacing of 8.
  row->addStretch(1);
  row->addSpacing(2);
  row->addWidget(language_);
  row->addWidget(appearance_);
  row->addWidget(quit_);

  // The shortcuts button opens the same page as the settings button.
  connect(settings_, &QToolButton::clicked, this, [this] { Q_EMIT settingsRequested(0); });
  connect(keyboard_, &QToolButton::clicked, this, [this] { Q_EMIT settingsRequested(0); });
  connect(quit_, &QToolButton::clicked, this, [this] { Q_EMIT quitRequested(); });
  connect(&binding_, &ModelBinding::languageChanged, this, &FooterToolbar::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &FooterToolbar::refresh);
  // Until this first refresh the buttons have no icons, texts or menus.
  refresh();
}

QToolButton* FooterToolbar::iconButton(int width) {
  auto* button = new QToolButton(this);
  makeBorderless(button, width);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(kIconSize, kIconSize));
  return button;
}

void FooterToolbar::setLight(bool light) {
  // Returns early when the style is unchanged, since refresh rebuilds both menus each time.
  if (light == light_) return;
  light_ = light;
  refresh();
}

void FooterToolbar::refresh() {
  const QColor tint = footerTint(light_);
  refreshSettingsButton(tint);
  keyboard_->setIcon(symbolIcon("keyboard", tint, kIconSize));
  // Shown as written: the key names are the same in every language.
  QStringList keys = desktopShortcutKeys();
  // The anchors match only an entry that is exactly "Ctrl", which becomes "Control". An entry such
  // as "Ctrl+F" stays as it is.
  keys.replaceInStrings(QRegularExpression("^Ctrl$"), "Control");
  keyboard_->setToolTip(keys.join(" · "));
  keyboard_->setAccessibleName(text(binding_, "Keyboard shortcuts"));
  quit_->setIcon(symbolIcon("power", tint, kIconSize));
  quit_->setToolTip(text(binding_, "Quit NIMBRA"));
  quit_->setAccessibleName(text(binding_, "Quit NIMBRA"));
  tintText(language_, tint);
  tintText(appearance_, tint);
  refreshLanguageMenu();
  refreshAppearanceMenu(tint);
}

void FooterToolbar::refreshSettingsButton(const QColor& tint) {
  const QString title = text(binding_, "Settings");
  settings_->setIcon(symbolIcon("gearshape", tint, kIconSize));
  settings_->setIconSize(QSize(kIconSize, kIconSize));
  tintText(settings_, tint);
  // A long translation is cut at its tail so the button keeps its width.
  const int room = kSettingsMaxWidth - kIconSize - 16;
  settings_->setText(settings_->fontMetrics().elidedText(title, Qt::ElideRight, room));
  settings_->setToolTip(title);
  settings_->setAccessibleName(title);
}

void FooterToolbar::refreshLanguageMenu() {
  auto& language = binding_.language();
  const QString title = text(binding_, "Language");
  // A fresh menu is made on every refresh, so its labels and check marks come from the current
  // state.
  auto* menu = new QMenu(title, language_);
  menu->setLayoutDirection(readingDirection(binding_));
  auto* group = new QActionGroup(menu);
  for (NimbraLanguage each : kAllLanguages) {
    // Only the automatic entry goes through translation; every other language shows its native
    // name.
    const QString name = each == NimbraLanguage::automatic
                             ? text(binding_, std::string(nativeName(each)))
                             : QString::fromStdString(std::string(nativeName(each)));
    QAction* item = menu->addAction(name);
    item->setCheckable(true);
    // The check mark follows the selection, while the face below shows the effective code. These
    // can differ, for instance when the selection is automatic.
    item->setChecked(each == language.selection());
    // A QActionGroup is exclusive by default, so checking one language unchecks the others.
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, each] { binding_.setLanguage(each); });
  }
  // Deleting the previous menu, with the group and actions it owns, keeps menus from piling up
  // under the button. On the first call there is none, and deleting null does nothing.
  delete language_->menu();
  language_->setMenu(menu);
  language_->setIcon(symbolIcon("globe", footerTint(light_), 13));
  language_->setIconSize(QSize(13, 13));
  language_->setText(languageFaceCode(language.effectiveCode()));
  language_->setToolTip(title);
  language_->setAccessibleName(title);
}

void FooterToolbar::refreshAppearanceMenu(const QColor& tint) {
  const auto current = binding_.appearance().mode();
  const QString title = text(binding_, "App appearance");
  auto* menu = new QMenu(title, appearance_);
  menu->setLayoutDirection(readingDirection(binding_));
  auto* group = new QActionGroup(menu);
  // The three modes appear in a fixed order. Each label is the mode's identifier passed through
  // translation.
  for (NimbraAppearanceMode mode :
       {NimbraAppearanceMode::automatic, NimbraAppearanceMode::light, NimbraAppearanceMode::dark}) {
    QAction* item = menu->addAction(text(binding_, std::string(appearanceModeIdentifier(mode))));
    item->setCheckable(true);
    item->setChecked(mode == current);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, mode] { binding_.setAppearanceMode(mode); });
  }
  delete appearance_->menu();
  appearance_->setMenu(menu);
  // The icon shows the current mode; the face text stays a fixed down-chevron.
  appearance_->setIcon(symbolIcon(appearanceModeSymbol(current), tint, 13));
  appearance_->setIconSize(QSize(13, 13));
  appearance_->setText("⌄");
  appearance_->setToolTip(title);
  appearance_->setAccessibleName(title);
}

}  // namespace nimbra::ui

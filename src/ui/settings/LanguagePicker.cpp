/*
 * Paints the language pull-down button and builds the picker around it: a header, the button, a
 * caption and a QMenu listing every language. The picker keeps no language state of its own. It
 * reads the selection and the effective code from the binding each time and writes a choice back
 * through setLanguage. refresh runs at construction and on every language or appearance change; it
 * resets the texts, the button's look and the menu. A click rebuilds the menu once more before
 * popping it up under the button.
 */
#include "ui/settings/LanguagePicker.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr double kRadius = 9;
constexpr double kInset = 11;
constexpr double kChevronWidth = 14;

// A string_view need not end in a terminator, so its length is passed explicitly.
QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

LanguageButton::LanguageButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("languageButton"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LanguageButton::setLook(const ViewStyle& style) {
  style_ = style;
  update();
}

// The width of 200 is only a hint; the Expanding size policy lets the layout stretch the button.
QSize LanguageButton::sizeHint() const { return {200, kHeight}; }

void LanguageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  painter.fillPath(roundedPath(area, kRadius), style_.softSurface());
  // The outline turns to the accent colour and thickens from 0.75 to 1.5 only when focus came from
  // the keyboard, not from a mouse click.
  strokeRoundedOutline(painter, area, kRadius,
                       keyboardFocus(*this) ? style_.accent() : style_.stroke(),
                       keyboardFocus(*this) ? 1.5 : 0.75);
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  const QRectF inner = area.adjusted(kInset, 0, -kInset, 0);
  // In a right-to-left layout the 14-wide chevron box starts at the inner left edge; otherwise it
  // ends at the inner right edge.
  const QRectF chevron =
      mirrored ? QRectF(inner.left(), inner.top(), kChevronWidth, inner.height())
               : QRectF(inner.right() - kChevronWidth, inner.top(), kChevronWidth, inner.height());
  paintSymbol(painter, chevron, "chevron.up.chevron.down", style_.primary(), 10);
  // The name keeps clear of 24 pixels on the chevron's side. For example, a 200-wide button has an
  // inner width of 178 and a name box 154 wide, and the name is elided to fit that box.
  const double gap = 10 + kChevronWidth;
  const QRectF name = inner.adjusted(mirrored ? gap : 0, 0, mirrored ? 0 : -gap, 0);
  painter.setFont(uiFont(12, QFont::Medium));
  painter.setPen(style_.primary());
  painter.drawText(name, int((mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(name.width())));
}

LanguagePicker::LanguagePicker(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      header_(new SymbolLabel("globe", this)),
      button_(new LanguageButton(this)),
      menu_(new QMenu(this)),
      caption_(pageLabel("languageCaption", this)) {
  setObjectName(QStringLiteral("languagePicker"));
  menu_->setObjectName(QStringLiteral("languageMenu"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(9);
  stack->addWidget(header_);
  stack->addWidget(button_);
  stack->addWidget(caption_);
  // The menu is rebuilt on each click so its ticks match the binding's current selection. It is at
  // least as wide as the button and opens at the button's lower-left corner, mapped to global
  // coordinates.
  connect(button_, &QAbstractButton::clicked, this, [this] {
    rebuildMenu();
    menu_->setMinimumWidth(button_->width());
    menu_->popup(button_->mapToGlobal(QPoint(0, button_->height())));
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &LanguagePicker::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &LanguagePicker::refresh);
  refresh();
}

QString LanguagePicker::displayName(ModelBinding& binding, NimbraLanguage language) {
  if (language == NimbraLanguage::automatic) return text(binding, "Automatic (System)");
  return fromView(nativeName(language));
}

QString LanguagePicker::caption(ModelBinding& binding) {
  auto& language = binding.language();
  // For a fixed choice the caption is a plain sentence. For automatic, the native name of the
  // language actually in use is put in place of %@.
  if (language.selection() != NimbraLanguage::automatic) {
    return text(binding, "The selected language is applied immediately.");
  }
  return formatted(binding, "Follows the system language automatically \u00b7 Currently %@",
                   nativeNameForCode(language.effectiveCode()));
}

void LanguagePicker::rebuildMenu() {
  // Clearing first drops the previous actions along with their connections, so no language is
  // listed twice and no stale handler fires.
  menu_->clear();
  menu_->setLayoutDirection(readingDirection(binding_));
  const auto current = binding_.language().selection();
  for (const NimbraLanguage language : kAllLanguages) {
    QAction* item = menu_->addAction(displayName(binding_, language));
    // Each action is named "language." plus the language code, so each item can be found by name.
    item->setObjectName(QStringLiteral("language.") + fromView(languageCode(language)));
    item->setCheckable(true);
    item->setChecked(language == current);
    // Every open view, this one included, turns to the new language on the
    // binding's signal; the menu is rebuilt then, after this item's signal.
    connect(item, &QAction::triggered, this, [this, language] { binding_.setLanguage(language); });
  }
}

void LanguagePicker::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  header_->setText(text(binding_, "Language"));
  header_->setLook(uiFont(12, QFont::DemiBold), style.primary(), style.secondary());
  button_->setText(displayName(binding_, binding_.language().selection()));
  button_->setAccessibleName(text(binding_, "Language"));
  button_->setLook(style);
  caption_->setText(caption(binding_));
  setLabelLook(caption_, uiFont(11), style.secondary());
  rebuildMenu();
}

}  // namespace nimbra::ui

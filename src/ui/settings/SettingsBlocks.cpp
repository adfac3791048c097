/*
 * Shared building blocks for the settings pages: label setup and alignment, the page heading,
 * symbol tiles, note lines and preference rows. The composite widgets keep English keys and only
 * lay out in their constructors. Their refresh or setText/setLook later translates through the
 * binding and applies a ViewStyle. Labels made by pageLabel carry a leadingLabel property, so
 * alignLeadingLabels can find them under any root and align them again to the current leading
 * edge.
 */
#include "ui/settings/SettingsBlocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/NimbraMark.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"
#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {
namespace {

constexpr int kTileSide = 33;
constexpr double kTileRadius = 10;
constexpr double kTileSymbolPoints = 15;

}  // namespace

QLabel* pageLabel(const char* objectName, QWidget* parent, bool wrap) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setWordWrap(wrap);
  label->setProperty("leadingLabel", true);
  alignLeading(label);
  // Plain text, so a translated string or an error message containing markup is shown literally.
  label->setTextFormat(Qt::PlainText);
  return label;
}

void alignLeading(QLabel* label) {
  // A wrapped English text keeps to the left by itself; the leading edge of
  // a right-to-left window is its right.
  const bool mirrored = label->layoutDirection() == Qt::RightToLeft;
  // AlignAbsolute makes AlignRight mean the physical right edge. Without it, Qt would mirror
  // AlignRight back to the left in a right-to-left layout.
  label->setAlignment((mirrored ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft) |
                      Qt::AlignVCenter);
}

void alignLeadingLabels(QWidget& root) {
  // The search is recursive and touches only labels marked by pageLabel; any other QLabel keeps
  // its alignment.
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (label->property("leadingLabel").toBool()) alignLeading(label);
  }
}

bool keyboardFocus(const QWidget& widget) {
  // True only while the widget has focus and the window records that its last focus change came
  // from the keyboard.
  return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void setEyebrow(QLabel* label, const QString& localized, const ViewStyle& style) {
  label->setText(eyebrowText(localized));
  setLabelLook(label, eyebrowFont(), eyebrowColor(style.light));
}

QWidget* brandMark(ModelBinding& binding, int size, QWidget* parent) {
  return new NimbraMark(binding, size, parent);
}

PageHeading::PageHeading(std::string eyebrow, std::string title, std::string subtitle,
                         QWidget* parent)
    : QWidget(parent),
      eyebrowKey_(std::move(eyebrow)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      eyebrow_(pageLabel("pageEyebrow", this, false)),
      titleLabel_(pageLabel("pageTitle", this)),
      subtitleLabel_(pageLabel("pageSubtitle", this)) {
  setObjectName(QStringLiteral("pageHeading"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 2);
  stack->setSpacing(7);
  stack->addWidget(eyebrow_);
  stack->addWidget(titleLabel_);
  stack->addWidget(subtitleLabel_);
}

void PageHeading::refresh(ModelBinding& binding, const ViewStyle& style) {
  // The whole "NIMBRA  /  GENERAL" is one key, so a language may reorder it.
  setEyebrow(eyebrow_, text(binding, eyebrowKey_), style);
  titleLabel_->setText(text(binding, title_));
  setLabelLook(titleLabel_, withTracking(uiFont(27, QFont::DemiBold, FontDesign::rounded), -0.45),
               style.ink());
  subtitleLabel_->setText(text(binding, subtitle_));
  setLabelLook(subtitleLabel_, uiFont(12), style.subInk());
}

SymbolTile::SymbolTile(std::string_view symbol, QWidget* parent)
    : LiquidSurface(parent), symbol_(symbol) {
  // The tile has a fixed 33 by 33 size with corner radius 10, and its symbol is painted at 15
  // points over the whole tile.
  setFixedSize(kTileSide, kTileSide);
  setCornerRadius(kTileRadius);
}

void SymbolTile::refresh(const ViewStyle& style) {
  setLight(style.light);
  // The tint is always the sand theme's colour in the current style, whatever theme the page uses.
  setTint(style.theme(NimbraTheme::sand));
  ink_ = style.bronze();
  update();
}

void SymbolTile::paintEvent(QPaintEvent* event) {
  // The glass surface is painted first and the symbol over it; the reverse order would hide the
  // symbol.
  LiquidSurface::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintSymbol(painter, QRectF(rect()), symbol_, ink_, kTileSymbolPoints);
}

NoteLine::NoteLine(const char* name, std::string_view symbol, QWidget* parent)
    : QWidget(parent),
      icon_(pageLabel("noteSymbol", this, false)),
      text_(pageLabel("noteText", this)) {
  setObjectName(QString::fromLatin1(name));
  icon_->setText(symbolText(symbol));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(icon_, 0, Qt::AlignTop);
  row->addWidget(text_, 1);
}

void NoteLine::setText(const QString& text) { text_->setText(text); }
QString NoteLine::text() const { return text_->text(); }

void NoteLine::setLook(const QFont& font, const QColor& textColor, const QColor& symbolColor) {
  setLabelLook(text_, font, textColor);
  // The symbol as tall as the text's first line, so both start together.
  const double line = QFontMetricsF(font).height();
  // The symbol is drawn at 0.95 of the text's line height, and the icon's height is rounded to the
  // nearest pixel. For example, a line height of 14 gives a 13.3 symbol in a label 14 tall, while
  // a line height of 14.6 gives a label 15 tall.
  setLabelLook(icon_, symbolFont(line * 0.95), symbolColor);
  icon_->setFixedHeight(int(line + 0.5));
}

PreferenceRow::PreferenceRow(const char* name, std::string_view symbol, std::string title,
                             std::string description, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      description_(std::move(description)),
      tile_(new SymbolTile(symbol, this)),
      titleLabel_(pageLabel("rowTitle", this)),
      descriptionLabel_(pageLabel("rowDescription", this)),
      toggle_(new ToggleSwitch(this)) {
  setObjectName(QString::fromLatin1(name));
  // The switch is named after its row, for example "focusOverlay.switch".
  toggle_->setObjectName(QString::fromLatin1(name) + QStringLiteral(".switch"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(13);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(titleLabel_);
  texts->addWidget(descriptionLabel_);
  row->addWidget(tile_, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  row->addWidget(toggle_, 0, Qt::AlignVCenter);
}

void PreferenceRow::refresh(ModelBinding& binding, const ViewStyle& style) {
  tile_->refresh(style);
  titleLabel_->setText(text(binding, title_));
  setLabelLook(titleLabel_, uiFont(12.5, QFont::DemiBold), defaultTextColor(style));
  descriptionLabel_->setText(text(binding, description_));
  setLabelLook(descriptionLabel_, uiFont(11), style.subInk());
  // The switch's label is hidden: screen readers take the row's title.
  toggle_->setAccessibleName(titleLabel_->text());
  // The switch colour follows the style's dark accent and is reset on each refresh.
  toggle_->setTint(style.accentDark());
}

}  // namespace nimbra::ui

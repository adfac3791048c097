/*
 * Builds the settings window's left column: a brand row, a section title and four page buttons,
 * one for each entry in the table of titles and symbols. Each button paints itself from the look
 * it was last given and mirrors its layout in right-to-left languages. A click passes the page to
 * the shared navigation and then calls refresh, which rewrites the texts from the model and checks
 * the button of the page shown. The owner must call refresh at least once, because the labels and
 * the button texts stay empty until then.
 */
#include "ui/settings/SettingsSidebar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr int kMargin = 23;
constexpr int kBrandSize = 47;
constexpr double kRowRadius = 12;
constexpr int kRowPadding = 13;
constexpr int kSymbolFrame = 19;
constexpr int kRowSpacing = 11;
constexpr double kDot = 5;

// The row's rectangle for a left-to-right row at `x` of width `w`, mirrored
// in a right-to-left one.
QRectF leading(const QWidget& w, double x, double width, double height) {
  // Centres the rectangle vertically; for a rectangle of the row's full height, top is 0.
  const double top = (w.height() - height) / 2;
  // Mirrors around the widget's width: in a row 186 wide, the symbol at x 13 and width 19 lands at
  // 186 - 13 - 19 = 154.
  if (w.layoutDirection() == Qt::RightToLeft) return {w.width() - x - width, top, width, height};
  return {x, top, width, height};
}

}  // namespace

// Indexed by page number, so the order must follow the navigation's pages; the constructor and
// refresh both read it by index.
const std::array<SettingsSidebar::Entry, 4>& SettingsSidebar::entries() {
  static const std::array<Entry, 4> list{{{textKey("General"), "slider.horizontal.3"},
                                          {textKey("Appearance"), "circle.lefthalf.filled"},
                                          {textKey("Applications"), "square.stack.3d.up"},
                                          {textKey("About"), "info.circle"}}};
  return list;
}

SidebarButton::SidebarButton(int page, std::string_view symbol, QWidget* parent)
    : QAbstractButton(parent), page_(page), symbol_(symbol) {
  // keyPressEvent finds a neighbouring button by this name, so the name and the page number must
  // stay in step.
  setObjectName(QStringLiteral("sidebar.page%1").arg(page));
  setCheckable(true);
  // Strong focus lets both Tab and a click focus the row, and the arrow keys then act on it.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarButton::setLook(const ViewStyle& style) {
  style_ = style;
  update();
}

QSize SidebarButton::sizeHint() const { return {SettingsSidebar::kWidth - 2 * kMargin, kHeight}; }

void SidebarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  const bool selected = isChecked();
  // Only the checked row gets the glass plate and the tinted fill; other rows show just their
  // symbol and text.
  if (selected) {
    paintLiquidSurface(painter, area, LiquidSurfaceParams{kRowRadius, style_.light, std::nullopt});
    QColor fill = style_.selected();
    fill.setAlphaF(style_.light ? 0.25f : 0.30f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(roundedPath(area, kRowRadius));
  }
  const QColor ink = selected ? style_.accent() : style_.secondary();
  paintSymbol(painter, leading(*this, kRowPadding, kSymbolFrame, kHeight), symbol_, ink, 14);
  const double textX = kRowPadding + kSymbolFrame + kRowSpacing;
  // The selected row keeps room for the trailing dot. In a 186-wide row the text starts at 13 + 19
  // + 11 = 43 and is 186 - 43 - 13 - 16 = 114 wide.
  const double dotRoom = selected ? kDot + kRowSpacing : 0;
  const QRectF textRect = leading(*this, textX, width() - textX - kRowPadding - dotRoom, kHeight);
  painter.setFont(uiFont(12.5, selected ? QFont::DemiBold : QFont::Medium));
  painter.setPen(ink);
  const Qt::Alignment align =
      (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
  // Elides to the rectangle's width so a long translated title never runs under the dot.
  painter.drawText(textRect, int(align | Qt::AlignVCenter),
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style_.bronze());
    // The dot sits one padding from the trailing edge: x = 186 - 13 - 5 = 168, mirrored to 13 in
    // right-to-left languages.
    painter.drawEllipse(leading(*this, width() - kRowPadding - kDot, kDot, kDot));
  }
  // The ring is drawn only for keyboard focus, so clicking a row does not outline it.
  if (keyboardFocus(*this)) {
    QColor ring = style_.accent();
    ring.setAlphaF(0.6f);
    strokeRoundedOutline(painter, area, kRowRadius, ring, 1.5);
  }
}

void SidebarButton::keyPressEvent(QKeyEvent* event) {
  // The arrows walk the list, as in any settings window's sidebar.
  const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
  // Looks up the button named for the next or previous page under the same parent. Down on the
  // last page or Up on the first finds no button.
  auto* next = step == 0 ? nullptr
                         : parentWidget()->findChild<SidebarButton*>(
                               QStringLiteral("sidebar.page%1").arg(page_ + step));
  // Other keys, and an arrow key at either end of the list, go to the button's own handling.
  if (!next) {
    QAbstractButton::keyPressEvent(event);
    return;
  }
  // Focus moves before the click, so the new row already shows its ring when the click repaints
  // the list.
  next->setFocus(Qt::TabFocusReason);
  next->click();
}

SettingsSidebar::SettingsSidebar(ModelBinding& binding, SettingsNavigation& navigation,
                                 QWidget* parent)
    : QWidget(parent), binding_(binding), navigation_(navigation) {
  setObjectName(QStringLiteral("settingsSidebar"));
  setFixedWidth(kWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  stack->setSpacing(0);
  stack->addWidget(buildBrand());
  stack->addSpacing(28);
  eyebrow_ = pageLabel("sidebarEyebrow", this, false);
  auto* indented = new QHBoxLayout;
  indented->addSpacing(9);  // a layout's spacing mirrors in right-to-left languages
  indented->addWidget(eyebrow_, 1);
  stack->addLayout(indented);
  stack->addSpacing(11);
  auto* list = new QVBoxLayout;
  list->setSpacing(5);
  // Builds exactly as many buttons as the fixed array holds, four, reading each button's symbol
  // from the entry with the same index.
  for (int page = 0; page < int(buttons_.size()); ++page) {
    auto* button = new SidebarButton(page, entries()[std::size_t(page)].symbol, this);
    connect(button, &QAbstractButton::clicked, this, [this, page] {
      // The navigation emits selectionChanged only for a new page, but refresh below runs on every
      // click, so a click on the current row still re-checks it. A checkable button would
      // otherwise uncheck itself when clicked again.
      navigation_.setSelection(page);
      // What runs now, before the page shows it.
      if (page == SettingsNavigation::applications) binding_.controller().updateRunningApps();
      // Reuses the look from the last refresh; before the first refresh this is a
      // default-constructed ViewStyle.
      refresh(style_);
    });
    buttons_[std::size_t(page)] = button;
    list->addWidget(button);
  }
  stack->addLayout(list);
  stack->addStretch(1);
  stack->addSpacing(24);
}

QWidget* SettingsSidebar::buildBrand() {
  auto* brand = new QWidget(this);
  auto* row = new QHBoxLayout(brand);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(brandMark(binding_, kBrandSize, brand), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(3);
  name_ = pageLabel("sidebarName", brand, false);
  maker_ = pageLabel("sidebarMaker", brand, false);
  names->addWidget(name_);
  names->addWidget(maker_);
  row->addLayout(names, 1);
  return brand;
}

// Keeps the style so a click can refresh again without being handed a look.
void SettingsSidebar::refresh(const ViewStyle& style) {
  style_ = style;
  name_->setText(text(binding_, "NIMBRA"));
  setLabelLook(name_, withTracking(uiFont(18, QFont::DemiBold, FontDesign::rounded), 2),
               style.ink());
  maker_->setText(text(binding_, "BRISVAL SOFTWARE"));
  setLabelLook(maker_, withTracking(uiFont(8.5, QFont::Medium), 1.15), style.subInk());
  setEyebrow(eyebrow_, text(binding_, "Your workspace"), style);
  // pageFor maps any out-of-range selection to About, so exactly one button ends up checked.
  const int shown = SettingsNavigation::pageFor(navigation_.selection());
  for (SidebarButton* button : buttons_) {
    // Titles are stored as keys and translated on every refresh, so a change of language needs
    // only another refresh.
    button->setText(text(binding_, entries()[std::size_t(button->page())].title));
    button->setAccessibleName(button->text());
    button->setChecked(button->page() == shown);
    button->setLook(style);
  }
  update();
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
  // The desktop has no sidebar material: the blur material's stand-in with
  // the sidebar's own wash over it.
  QPainter painter(this);
  // The wash is translucent, so the opaque material colour goes down first and the result does not
  // depend on what lies behind the widget.
  painter.fillRect(rect(), materialColor(style_.light));
  QColor wash = style_.light ? style_.softSurface() : style_.surface();
  wash.setAlphaF(style_.light ? 0.27f : 0.37f);
  painter.fillRect(rect(), wash);
}

}  // namespace nimbra::ui

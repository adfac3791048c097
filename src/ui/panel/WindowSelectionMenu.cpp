/*
 * A tool button that pops up a menu of the windows the controller says can be focused. It checks
 * the one the controller reports as pinned, and asks the controller to focus the one the user
 * chooses. Changes to availableFocusWindows or pinnedWindow rebuild the menu. Language and
 * appearance changes run refresh, which restyles the menu and then rebuilds it as well. Each item
 * carries its window's id as data, and markPinned matches that id against the pinned window, so
 * the check marks follow the model rather than the clicks. paintEvent draws the button itself: a
 * rounded fill, a leading symbol, the elided title and an up-down chevron.
 */
#include "ui/panel/WindowSelectionMenu.h"

#include <QMenu>
#include <QPainter>

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

constexpr double kPoints = 11;
constexpr int kHeight = 28;
constexpr double kRadius = 7;

}  // namespace

WindowSelectionMenu::WindowSelectionMenu(ModelBinding& binding, QWidget* parent)
    : QToolButton(parent), binding_(binding), menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("focusWindowMenu"));
  menu_->setObjectName(QStringLiteral("focusWindowMenu.items"));
  setMenu(menu_);
  // With InstantPopup a press anywhere on the button opens the menu; there is no separate arrow
  // area and no action of the button's own.
  setPopupMode(QToolButton::InstantPopup);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  // Only these two properties change which items the menu lists or which one is checked, so every
  // other controller change is ignored here.
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    if (p == ControllerProperty::availableFocusWindows || p == ControllerProperty::pinnedWindow) {
      rebuildMenu();
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &WindowSelectionMenu::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &WindowSelectionMenu::refresh);
  refresh();
}

QSize WindowSelectionMenu::sizeHint() const { return {200, kHeight}; }

void WindowSelectionMenu::refresh() {
  setText(ui::text(binding_, "Choose Focus Window"));
  setAccessibleName(text());
  setToolTip(ui::text(binding_, "Only this menu can switch the focused window"));
  const ViewStyle style = ViewStyle::of(binding_);
  QPalette palette = menu_->palette();
  palette.setColor(QPalette::Window, style.surface());
  palette.setColor(QPalette::WindowText, defaultTextColor(style));
  palette.setColor(QPalette::Text, defaultTextColor(style));
  palette.setColor(QPalette::Highlight, style.selected());
  palette.setColor(QPalette::HighlightedText, style.primary());
  menu_->setPalette(palette);
  menu_->setFont(uiFont(12));
  rebuildMenu();
}

void WindowSelectionMenu::rebuildMenu() {
  menu_->clear();
  menu_->setLayoutDirection(readingDirection(binding_));
  const auto& c = binding_.controller();
  const auto& windows = c.availableFocusWindows();
  // With an empty list the button is disabled, so the menu cannot open; the placeholder item is
  // still added, disabled and not checkable.
  setEnabled(!windows.empty());
  if (windows.empty()) {
    menu_->addAction(ui::text(binding_, "No windows available"))->setEnabled(false);
  }
  for (const NimbraWindowChoice& choice : windows) {
    // Names of windows are data: never looked up, and an ampersand in them
    // is no shortcut.
    QAction* item =
        menu_->addAction(dataText(choice.displayName()).replace(u'&', QStringLiteral("&&")));
    // The id is stored as a qlonglong so that markPinned can compare it with toLongLong()
    // directly.
    item->setData(QVariant::fromValue(static_cast<qlonglong>(choice.id)));
    item->setCheckable(true);
    // A copy: selecting may reload the list this menu was built from.
    connect(item, &QAction::triggered, this, [this, choice] {
      binding_.controller().selectFocusWindow(choice);
      // Choosing the pinned window again changes nothing in the model, and
      // the item's own toggle must not stand.
      markPinned();
    });
  }
  markPinned();
  update();
}

// Sets each checkable item from the model. An item is checked only when a window is pinned and
// that window's id equals the item's stored id. The placeholder is skipped.
void WindowSelectionMenu::markPinned() {
  const auto& pinned = binding_.controller().pinnedWindow();
  for (QAction* item : menu_->actions()) {
    if (!item->isCheckable()) continue;
    item->setChecked(pinned && pinned->id == item->data().toLongLong());
  }
}

void WindowSelectionMenu::paintEvent(QPaintEvent*) {
  const ViewStyle style = ViewStyle::of(binding_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  const bool pressed = isDown();
  QColor fill = style.light ? QColor(255, 255, 255, 150) : style.softSurface();
  // A pressed button takes the selection colour in both light and dark looks.
  if (pressed) fill = style.selected();
  painter.fillPath(roundedPath(area, kRadius), fill);
  strokeRoundedOutline(painter, area, kRadius, style.stroke(), 0.8);

  QColor ink = defaultTextColor(style);
  if (!isEnabled()) ink = style.secondary();
  // The opacity applies to every stroke that follows, so the symbol, the title and the chevron are
  // all dimmed together.
  if (!isEnabled()) painter.setOpacity(0.6);
  const double mid = height() / 2.0;
  paintSymbol(painter, QRectF(10, mid - 8, 16, 16), "macwindow.on.rectangle", ink, kPoints + 2);
  painter.setFont(uiFont(kPoints, QFont::Medium));
  painter.setPen(ink);
  // The title starts at x = 32, after the symbol drawn from 10 to 26, and it leaves 26 px on the
  // right for the chevron at width − 24. On the 200 px hinted width it has 142 px before it is
  // elided.
  const QRectF label(32, 0, width() - 32 - 26, height());
  painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, label.width()));
  paintSymbol(painter, QRectF(width() - 24.0, mid - 8, 16, 16), "chevron.up.chevron.down", ink,
              kPoints);
}

}  // namespace nimbra::ui

/*
 * Owns the tray item and at most one panel, created by open() and tracked through a QPointer that
 * empties when the panel is deleted. Tray clicks toggle the panel, the menu's Open shows or raises
 * it, and setTranslucent rebuilds an open one. The panel's signals are re-emitted as the shell's
 * own; placeRequested carries the window title so its handler can tell which window to move.
 * sinceClosed_ is restarted on each close so the click that closed a popup does not reopen it.
 */
#include "ui/tray/TrayShell.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "ui/ModelBinding.h"
#include "ui/panel/MenuContentView.h"

namespace nimbra::ui {

namespace {

// Within this time after a popup closed, a click on the icon was the one
// that closed it.
constexpr qint64 kClosingClickMs = 250;

}  // namespace

// Without an explicit kind, desktop placement picks the StatusNotifierItem, which reports click
// positions.
TrayShell::TrayShell(ModelBinding& binding, Placement placement, std::optional<TrayItem::Kind> tray,
                     QObject* parent)
    : QObject(parent),
      binding_(binding),
      placement_(placement),
      tray_(binding, tray.value_or(placement == Placement::byDesktop ? TrayItem::Kind::statusNotifier
                                                                     : TrayItem::Kind::qt)) {
  connect(&tray_, &TrayItem::clicked, this, &TrayShell::togglePanel);
  connect(&tray_, &TrayItem::openRequested, this, &TrayShell::showPanel);
  connect(&tray_, &TrayItem::settingsRequested, this, [this] { Q_EMIT settingsRequested(0); });
  connect(&tray_, &TrayItem::quitRequested, this, &TrayShell::quitRequested);
  connect(&tray_, &TrayItem::menuRequested, this, &TrayShell::showMenu);
  // Qt's tray shows its menu as a popup that closes by itself.
  if (tray_.statusNotifier()) tray_.menu().installEventFilter(this);
}

// Places the menu with the panel's rule around a 1×1 anchor at the click, within the whole screen.
// A 200×100 menu at (1900, 5) on a 1920×1080 screen starts at left 1800, clamped to 1920 − 200 =
// 1720, and top 5 + 1 + 4 = 10.
void TrayShell::showMenu(QPoint at) {
  QMenu& menu = tray_.menu();
  const QSize size = menu.sizeHint();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Without any screen the area is the menu's own rectangle at `at`, and the clamping leaves the
  // menu's corner at `at`.
  const QRect area = screen ? screen->geometry() : QRect(at, size);
  const QRect frame = PanelPopup::placement(size, QRect(at, QSize(1, 1)), at, area);
  menu.popup(frame.topLeft());
  // The title set on the menu in TrayItem is how the handler finds the menu's window.
  Q_EMIT placeRequested(menu.windowTitle(), frame);
}

bool TrayShell::eventFilter(QObject* watched, QEvent* event) {
  // Without a parent window the menu is a window of its own on Wayland; it
  // goes when another window takes the focus, as a menu does.
  if (watched == &tray_.menu() && event->type() == QEvent::WindowDeactivate) tray_.menu().hide();
  return QObject::eventFilter(watched, event);
}

// Panels have no parent, so the shell deletes an open one itself; an empty pointer deletes
// nothing.
TrayShell::~TrayShell() { delete panel_.data(); }

void TrayShell::setTranslucent(bool translucent) {
  if (translucent == translucent_) return;
  translucent_ = translucent;
  if (!panel_) return;
  // Reopened without an anchor, so it lands in its default place.
  closePanel();
  open();
}

void TrayShell::togglePanel(QRect anchor) {
  if (panel_) {
    closePanel();
    return;
  }
  // A popup closed by a click outside that landed on the icon: closed at t, the icon's click at t
  // + 30 ms is under 250 ms and is ignored.
  if (sinceClosed_.isValid() && sinceClosed_.elapsed() < kClosingClickMs) return;
  open(anchor);
}

void TrayShell::showPanel() {
  if (!panel_) {
    open();
    return;
  }
  panel_->raise();
  panel_->activateWindow();
}

void TrayShell::closePanel() {
  if (!panel_) return;
  // Gone now, not on the next turn: a reopen in the same turn builds anew.
  PanelPopup* closing = panel_;
  // Cleared before close(), so open() in the same turn builds a new panel and the closed handler's
  // check leaves panel_ alone.
  panel_ = nullptr;
  closing->close();
}

void TrayShell::open(QRect anchor) {
  const bool inTray = tray_.inTray();
  const bool placed = placement_ == Placement::byDesktop;
  // Desktop placement always gives a placed panel; otherwise a popup when the icon is in a tray,
  // else an ordinary window.
  auto* panel = new PanelPopup(binding_,
                               placed   ? PanelPopup::Kind::placed
                               : inTray ? PanelPopup::Kind::popup
                                        : PanelPopup::Kind::window,
                               translucent_);
  panel_ = panel;
  connect(panel, &PanelPopup::windowCreated, this,
          [this, panel](WId window) { Q_EMIT panelWindowCreated(window, panel->translucent()); });
  connect(panel, &PanelPopup::opened, this, [this, panel] { Q_EMIT panelOpened(panel); });
  connect(panel, &PanelPopup::closed, this, [this, panel] {
    sinceClosed_.start();
    // Clears only if no newer panel has replaced this one meanwhile.
    if (panel_ == panel) panel_ = nullptr;
    Q_EMIT panelClosed();
  });
  connect(&panel->content(), &MenuContentView::settingsRequested, this,
          &TrayShell::settingsRequested);
  connect(&panel->content(), &MenuContentView::quitRequested, this, &TrayShell::quitRequested);
  connect(panel, &PanelPopup::placeRequested, this,
          [this, panel](QRect frame) { Q_EMIT placeRequested(panel->windowTitle(), frame); });
  if (placed) {
    panel->openPlaced(anchor);
  } else if (inTray) {
    // An empty anchor falls back to the icon's geometry; if that is empty too, placement uses the
    // cursor.
    panel->openNear(anchor.isEmpty() ? tray_.geometry() : anchor);
  } else {
    panel->openAsWindow();
  }
}

}  // namespace nimbra::ui

#include "ui/tray/TrayShell.h"

#include "ui/ModelBinding.h"
#include "ui/panel/MenuContentView.h"

namespace nimbra::ui {

namespace {

// Within this time after a popup closed, a click on the icon was the one
// that closed it.
constexpr qint64 kClosingClickMs = 250;

}  // namespace

TrayShell::TrayShell(ModelBinding& binding, QObject* parent)
    : QObject(parent), binding_(binding), tray_(binding) {
  connect(&tray_, &TrayItem::clicked, this, &TrayShell::togglePanel);
  connect(&tray_, &TrayItem::openRequested, this, &TrayShell::showPanel);
  connect(&tray_, &TrayItem::settingsRequested, this, [this] { Q_EMIT settingsRequested(0); });
  connect(&tray_, &TrayItem::quitRequested, this, &TrayShell::quitRequested);
}

TrayShell::~TrayShell() { delete panel_.data(); }

void TrayShell::setTranslucent(bool translucent) {
  if (translucent == translucent_) return;
  translucent_ = translucent;
  if (!panel_) return;
  closePanel();
  open();
}

void TrayShell::togglePanel() {
  if (panel_) {
    closePanel();
    return;
  }
  if (sinceClosed_.isValid() && sinceClosed_.elapsed() < kClosingClickMs) return;
  open();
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
  panel_ = nullptr;
  closing->close();
}

void TrayShell::open() {
  const bool inTray = TrayItem::trayAvailable() && tray_.isVisible();
  auto* panel = new PanelPopup(
      binding_, inTray ? PanelPopup::Kind::popup : PanelPopup::Kind::window, translucent_);
  panel_ = panel;
  connect(panel, &PanelPopup::windowCreated, this,
          [this, panel](WId window) { Q_EMIT panelWindowCreated(window, panel->translucent()); });
  connect(panel, &PanelPopup::opened, this, [this, panel] { Q_EMIT panelOpened(panel); });
  connect(panel, &PanelPopup::closed, this, [this, panel] {
    sinceClosed_.start();
    if (panel_ == panel) panel_ = nullptr;
    Q_EMIT panelClosed();
  });
  connect(&panel->content(), &MenuContentView::settingsRequested, this,
          &TrayShell::settingsRequested);
  connect(&panel->content(), &MenuContentView::quitRequested, this, &TrayShell::quitRequested);
  if (inTray) {
    panel->openNear(tray_.geometry());
  } else {
    panel->openAsWindow();
  }
}

}  // namespace nimbra::ui

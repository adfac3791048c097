/*
 * Builds the tray's right-click menu and the program's tray icon, either Qt's QSystemTrayIcon or
 * the program's own StatusNotifierItem depending on Kind. Both paths turn a left click into
 * clicked with a rectangle anchor and the menu actions into request signals. Labels and artwork
 * are refreshed from the binding's language and appearance signals. In StatusNotifierItem mode the
 * QSystemTrayIcon still holds the tooltip and icon, which are copied to the notifier, but it is
 * never shown.
 */
#include "ui/tray/TrayItem.h"

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Artwork.h"
#include "ui/tray/StatusNotifierItem.h"

namespace nimbra::ui {

// menu_ is declared before open_ and settings_, so it is already constructed when these
// initialisers add actions; quit_ follows the separator and is added in the body.
TrayItem::TrayItem(ModelBinding& binding, Kind kind, QObject* parent)
    : QObject(parent),
      binding_(binding),
      open_(menu_.addAction(QString())),
      settings_(menu_.addAction(QString())),
      quit_(nullptr) {
  menu_.addSeparator();
  quit_ = menu_.addAction(QString());
  menu_.setObjectName("trayMenu");
  open_->setObjectName("trayOpen");
  settings_->setObjectName("traySettings");
  quit_->setObjectName("trayQuit");
  connect(open_, &QAction::triggered, this, &TrayItem::openRequested);
  connect(settings_, &QAction::triggered, this, &TrayItem::settingsRequested);
  connect(quit_, &QAction::triggered, this, &TrayItem::quitRequested);
  menu_.setWindowTitle(QStringLiteral("BRISVAL NIMBRA menu"));
  connect(&binding_, &ModelBinding::languageChanged, this, &TrayItem::relabel);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &TrayItem::restyle);
  // This branch returns early: the Qt icon is neither shown nor given the menu, which TrayShell
  // shows on menuRequested.
  if (kind == Kind::statusNotifier) {
    notifier_ = std::make_unique<StatusNotifierItem>();
    connect(notifier_.get(), &StatusNotifierItem::activated, this,
            [this](QPoint at) { Q_EMIT clicked(QRect(at, QSize(1, 1))); });
    connect(notifier_.get(), &StatusNotifierItem::menuRequested, this, &TrayItem::menuRequested);
    relabel();
    restyle();
    return;
  }
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain left click; context-menu and double-click activations are ignored. The
            // geometry may be empty.
            if (reason == QSystemTrayIcon::Trigger) Q_EMIT clicked(icon_.geometry());
          });
  relabel();
  restyle();
  // Shown even without a tray: the icon appears when one does.
  icon_.show();
}

TrayItem::~TrayItem() = default;

bool TrayItem::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TrayItem::trayPresent() const {
  return notifier_ ? StatusNotifierItem::watcherPresent() : trayAvailable();
}

// For Qt's tray the icon counts only if a tray exists and the icon is visible.
bool TrayItem::inTray() const {
  return notifier_ ? notifier_->registered() : trayAvailable() && icon_.isVisible();
}

void TrayItem::relabel() {
  icon_.setToolTip(text(binding_, "BRISVAL NIMBRA"));
  if (notifier_) notifier_->setToolTip(text(binding_, "BRISVAL NIMBRA"));
  open_->setText(text(binding_, "Open Panel"));
  settings_->setText(text(binding_, "Settings"));
  quit_->setText(text(binding_, "Quit NIMBRA"));
}

void TrayItem::restyle() {
  // The tray is the desktop's, so its look follows the desktop, not the
  // program's own appearance mode.
  const bool dark = binding_.model().system().effectiveAppearance() == AppearanceName::darkAqua;
  icon_.setIcon(trayIcon(binding_.model().resourcesDirectory(), dark));
  // Reads the icon just set on icon_, so restyle must set icon_ first.
  if (notifier_) notifier_->setIcon(icon_.icon());
}

}  // namespace nimbra::ui

#include "ui/tray/TrayItem.h"

#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/theme/Artwork.h"

namespace nimbra::ui {

TrayItem::TrayItem(ModelBinding& binding, QObject* parent)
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
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) Q_EMIT clicked();
          });
  connect(&binding_, &ModelBinding::languageChanged, this, &TrayItem::relabel);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &TrayItem::restyle);
  relabel();
  restyle();
  // Shown even without a tray: the icon appears when one does.
  icon_.show();
}

TrayItem::~TrayItem() = default;

bool TrayItem::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayItem::relabel() {
  icon_.setToolTip(text(binding_, "BRISVAL NIMBRA"));
  open_->setText(text(binding_, "Open Panel"));
  settings_->setText(text(binding_, "Settings"));
  quit_->setText(text(binding_, "Quit NIMBRA"));
}

void TrayItem::restyle() {
  // The tray is the desktop's, so its look follows the desktop, not the
  // program's own appearance mode.
  const bool dark = binding_.model().system().effectiveAppearance() == AppearanceName::darkAqua;
  icon_.setIcon(trayIcon(binding_.model().resourcesDirectory(), dark));
}

}  // namespace nimbra::ui

#pragma once

#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

namespace nimbra::ui {

class ModelBinding;

// The program's icon in the desktop's tray (a StatusNotifierItem or an
// XEmbed tray, whichever the desktop has), in the artwork that suits a light
// or dark tray, with the tooltip "BRISVAL NIMBRA". A left click asks for the
// panel; the right-click menu opens the panel or the settings, or quits.
class TrayItem final : public QObject {
  Q_OBJECT

 public:
  explicit TrayItem(ModelBinding& binding, QObject* parent = nullptr);
  ~TrayItem() override;

  // Whether a tray is there to hold the icon now.
  static bool trayAvailable();
  // The icon's place on the screen; empty when the tray does not tell.
  QRect geometry() const { return icon_.geometry(); }
  bool isVisible() const { return icon_.isVisible(); }
  QString toolTip() const { return icon_.toolTip(); }
  QMenu& menu() { return menu_; }

 Q_SIGNALS:
  void clicked();
  void openRequested();
  void settingsRequested();
  void quitRequested();

 private:
  void relabel();
  void restyle();

  ModelBinding& binding_;
  QSystemTrayIcon icon_;
  QMenu menu_;
  QAction* open_;
  QAction* settings_;
  QAction* quit_;
};

}  // namespace nimbra::ui

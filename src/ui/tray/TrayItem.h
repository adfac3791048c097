#pragma once

#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>
#include <memory>

namespace nimbra::ui {

class ModelBinding;
class StatusNotifierItem;

// The program's icon in the desktop's tray (a StatusNotifierItem or an
// XEmbed tray, whichever the desktop has), in the artwork that suits a light
// or dark tray, with the tooltip "BRISVAL NIMBRA". A left click asks for the
// panel; the right-click menu opens the panel or the settings, or quits.
// Where the desktop places the program's windows (Wayland) the item is our
// own StatusNotifierItem, which tells where the click was; elsewhere Qt's.
class TrayItem final : public QObject {
  Q_OBJECT

 public:
  enum class Kind { qt, statusNotifier };

  explicit TrayItem(ModelBinding& binding, Kind kind = Kind::qt, QObject* parent = nullptr);
  ~TrayItem() override;

  // Whether Qt's tray is there to hold the icon now.
  static bool trayAvailable();
  // Whether this item's tray is there now (for the StatusNotifierItem: a
  // watcher on the session bus).
  bool trayPresent() const;
  // Whether the icon is in a tray now.
  bool inTray() const;
  // The icon's place on the screen; empty when the tray does not tell.
  QRect geometry() const { return icon_.geometry(); }
  bool isVisible() const { return icon_.isVisible(); }
  QString toolTip() const { return icon_.toolTip(); }
  QMenu& menu() { return menu_; }
  StatusNotifierItem* statusNotifier() const { return notifier_.get(); }

 Q_SIGNALS:
  // A left click on the icon at `anchor` (the icon, or the point clicked;
  // empty when the tray does not tell).
  void clicked(QRect anchor);
  // The tray asks for the menu at `at` (StatusNotifierItem only; Qt's tray
  // shows it by itself).
  void menuRequested(QPoint at);
  void openRequested();
  void settingsRequested();
  void quitRequested();

 private:
  void relabel();
  void restyle();

  ModelBinding& binding_;
  QSystemTrayIcon icon_;
  std::unique_ptr<StatusNotifierItem> notifier_;
  QMenu menu_;
  QAction* open_;
  QAction* settings_;
  QAction* quit_;
};

}  // namespace nimbra::ui

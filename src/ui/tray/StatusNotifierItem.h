#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

namespace nimbra::ui {

// The program's item in a StatusNotifierItem tray (KDE's, waybar's), as our
// own D-Bus object rather than Qt's: Qt's tray drops the place of the click,
// and on Wayland that place is the only way to know where the panel goes.
// Registered with org.kde.StatusNotifierWatcher whenever one is on the
// session bus (again when the watcher restarts). The item has no D-Bus menu:
// a tray asks for the menu with ContextMenu(x, y), which comes out as
// menuRequested.
class StatusNotifierItem final : public QObject {
  Q_OBJECT

 public:
  explicit StatusNotifierItem(QObject* parent = nullptr);
  ~StatusNotifierItem() override;

  // Whether a watcher is on the session bus now.
  static bool watcherPresent();
  // Whether the watcher has taken the item.
  bool registered() const { return registered_; }
  const QString& serviceName() const { return service_; }

  void setIcon(const QIcon& icon);
  void setToolTip(const QString& text);
  const QIcon& icon() const { return icon_; }
  const QString& toolTip() const { return toolTip_; }

 Q_SIGNALS:
  // A left click (Activate) at `at`, in the desktop's coordinates; (0, 0)
  // when the tray does not tell.
  void activated(QPoint at);
  void menuRequested(QPoint at);
  void registeredChanged(bool registered);

 private:
  void registerWithWatcher();

  QDBusConnection bus_;
  QString service_;
  QDBusServiceWatcher watcher_;
  QIcon icon_;
  QString toolTip_;
  bool registered_ = false;
};

}  // namespace nimbra::ui

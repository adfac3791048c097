#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <optional>

#include "ui/tray/PanelPopup.h"
#include "ui/tray/TrayItem.h"

namespace nimbra::ui {

class ModelBinding;

// The program as the desktop shows it: the tray icon and the panel it opens.
// With a tray the panel is a popup next to the icon; without one it is a
// small ordinary window, so that the program stays reachable, and the icon
// moves into a tray as soon as one appears.
class TrayShell final : public QObject {
  Q_OBJECT

 public:
  // Who puts the program's windows in their place: Qt itself (X11), or the
  // desktop, asked through placeRequested (Wayland).
  enum class Placement { byQt, byDesktop };

  // The tray item is a StatusNotifierItem of our own where the desktop
  // places the windows, else Qt's, unless `tray` says which.
  explicit TrayShell(ModelBinding& binding, Placement placement = Placement::byQt,
                     std::optional<TrayItem::Kind> tray = std::nullopt, QObject* parent = nullptr);
  ~TrayShell() override;

  // Whether the desktop composites the panel's window; a change rebuilds an
  // open panel, since a window's translucency is fixed when it is created.
  void setTranslucent(bool translucent);
  bool translucent() const { return translucent_; }

  // A left click on the icon at `anchor` (empty: where the tray does not
  // tell): opens the panel, or closes an open one.
  void togglePanel(QRect anchor = {});
  // Opens the panel (or brings an open one to the front).
  void showPanel();
  void closePanel();

  // The tray item's menu at `at`, asking the desktop to put it there.
  void showMenu(QPoint at);

  PanelPopup* panel() const { return panel_; }
  TrayItem& tray() { return tray_; }

 Q_SIGNALS:
  // The panel's native window exists, before it is shown.
  void panelWindowCreated(WId window, bool translucent);
  void panelOpened(nimbra::ui::PanelPopup* panel);
  void panelClosed();
  // The desktop is asked to move the window titled `title` to `frame`'s
  // top-left corner (desktop coordinates), kept inside the work area.
  void placeRequested(const QString& title, QRect frame);
  // The settings window on a page (0 General ... 3 About).
  void settingsRequested(int page);
  void quitRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open(QRect anchor = {});

  ModelBinding& binding_;
  Placement placement_;
  TrayItem tray_;
  QPointer<PanelPopup> panel_;
  bool translucent_ = false;
  // The click on the icon that closes a popup reaches the icon too, right
  // after the popup went; that click must not open it again.
  QElapsedTimer sinceClosed_;
};

}  // namespace nimbra::ui

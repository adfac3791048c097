#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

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
  explicit TrayShell(ModelBinding& binding, QObject* parent = nullptr);
  ~TrayShell() override;

  // Whether the desktop composites the panel's window; a change rebuilds an
  // open panel, since a window's translucency is fixed when it is created.
  void setTranslucent(bool translucent);
  bool translucent() const { return translucent_; }

  // A left click on the icon: opens the panel, or closes an open one.
  void togglePanel();
  // Opens the panel (or brings an open one to the front).
  void showPanel();
  void closePanel();

  PanelPopup* panel() const { return panel_; }
  TrayItem& tray() { return tray_; }

 Q_SIGNALS:
  // The panel's native window exists, before it is shown.
  void panelWindowCreated(WId window, bool translucent);
  void panelOpened(nimbra::ui::PanelPopup* panel);
  void panelClosed();
  // The settings window on a page (0 General ... 3 About).
  void settingsRequested(int page);
  void quitRequested();

 private:
  void open();

  ModelBinding& binding_;
  TrayItem tray_;
  QPointer<PanelPopup> panel_;
  bool translucent_ = false;
  // The click on the icon that closes a popup reaches the icon too, right
  // after the popup went; that click must not open it again.
  QElapsedTimer sinceClosed_;
};

}  // namespace nimbra::ui

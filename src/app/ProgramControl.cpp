/*
 * Connects the running program to its control socket and to scripts that watch the panel.
 * controlHandlers builds lambdas that capture the model and the tray shell by reference, so both
 * must outlive the handlers; each lambda returns the reply text. reportPanel hooks the shell's
 * panelOpened and panelClosed signals. When asked, it also walks the opened panel's child widgets
 * and prints the screen centre of each named, interactive control, then hooks the panel's scroll
 * bar so the list is printed again after each scroll.
 */
#include "app/ProgramControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "model/UnicodeText.h"
#include "ui/tray/TrayShell.h"

namespace nimbra::app {

// The pinned window's display name, or the localized "No window locked", follows the status line
// after "; ".
std::string statusReply(AppModel& model) {
  const auto& pinned = model.controller().pinnedWindow();
  const auto window =
      pinned ? pinned->displayName() : model.text(LocalizedText{"No window locked", std::nullopt});
  return model.statusLine() + "; " + window;
}

ControlHandlers controlHandlers(AppModel& model, ui::TrayShell& shell) {
  ControlHandlers handlers;
  // The state is read back after toggling, so the reply is the state that resulted, "on" or "off".
  handlers.toggle = [&model] {
    model.controller().toggleEnabled();
    return std::string(model.controller().isEnabled() ? "on" : "off");
  };
  handlers.on = [&model] {
    model.controller().setIsEnabled(true);
    return std::string("on");
  };
  handlers.off = [&model] {
    model.controller().setIsEnabled(false);
    return std::string("off");
  };
  handlers.status = [&model] { return statusReply(model); };
  handlers.show = [&shell] {
    shell.showPanel();
    return std::string("shown");
  };
  // The page number passes through the shell's signal unchanged; the reply is "shown" without
  // waiting for the window to appear.
  handlers.settings = [&shell](int page) {
    Q_EMIT shell.settingsRequested(page);
    return std::string("shown");
  };
  return handlers;
}

namespace {

// A widget counts only when it is visible and has an accessible name, and is also a button, slider
// or combo box, or takes focus in some way.
bool interactive(const QWidget& w) {
  if (!w.isVisible() || w.accessibleName().isEmpty()) return false;
  return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QAbstractSlider*>(&w) ||
         qobject_cast<const QComboBox*>(&w) || w.focusPolicy() != Qt::NoFocus;
}

void reportControls(QWidget& panel, std::ostream& out) {
  for (auto* w : panel.findChildren<QWidget*>()) {
    if (!interactive(*w)) continue;
    // Global coordinates, so a script can move the pointer straight to this point.
    const QPoint centre = w->mapToGlobal(w->rect().center());
    out << "panel-control: " << centre.x() << " " << centre.y() << " "
        << printableText(w->accessibleName().toStdString()) << "\n";
  }
  out.flush();
}

}  // namespace

// Scrolling moves the controls: they are reported again where they now are.
void reportAfterScrolling(ui::PanelPopup& panel, std::ostream& out) {
  // A panel without a scroll area named "panelScroll" is reported only once, when it opens.
  auto* scroll = panel.findChild<QScrollArea*>("panelScroll");
  if (!scroll) return;
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, &panel,
                   [&panel, &out] { reportControls(panel, out); });
}

void reportPanel(ui::TrayShell& shell, std::ostream& out, bool controls) {
  QObject::connect(&shell, &ui::TrayShell::panelOpened, &shell,
                   [&out, controls](ui::PanelPopup* panel) {
                     // frameGeometry includes the window frame, not only the contents.
                     const QRect f = panel->frameGeometry();
                     out << "panel: open " << f.x() << " " << f.y() << " " << f.width() << " "
                         << f.height() << std::endl;
                     if (!controls) return;
                     reportControls(*panel, out);
                     reportAfterScrolling(*panel, out);
                   });
  QObject::connect(&shell, &ui::TrayShell::panelClosed, &shell,
                   [&out] { out << "panel: closed" << std::endl; });
}

}  // namespace nimbra::app

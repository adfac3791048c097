#pragma once

#include <ostream>
#include <string>

#include "app/ControlServer.h"
#include "appmodel/AppModel.h"

namespace nimbra::ui {
class PanelPopup;
class TrayShell;
}  // namespace nimbra::ui

namespace nimbra::app {

// The reply to `status`: the status line, then the locked window, in the
// user's language.
std::string statusReply(AppModel& model);

// What the control socket's requests do in the running program; `show`
// opens the panel.
ControlHandlers controlHandlers(AppModel& model, ui::TrayShell& shell);

// One line on `out` when the panel opens ("panel: open X Y W H", its frame
// on the screen) and when it closes ("panel: closed"). With `controls`, one
// more line per interactive control with an accessible name
// ("panel-control: X Y NAME", its centre on the screen), for scripts that
// drive the program with a pointer; reported again whenever the panel
// scrolls.
void reportPanel(ui::TrayShell& shell, std::ostream& out, bool controls);

}  // namespace nimbra::app

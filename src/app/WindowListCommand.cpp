#include "app/WindowListCommand.h"

#include <iostream>

#include "app/DesktopSession.h"
#include "backends/x11/WindowTable.h"

namespace nimbra::app {

int listWindows(std::ostream& out) {
  if (auto problem = x11SessionProblem(processEnvironment())) {
    std::cerr << "brisval-nimbra: " << *problem << std::endl;
    return 2;
  }
  // Only what the table needs: no panels, no shortcut, no settings.
  auto table = x11::windowTableOfDisplay(nullptr);
  if (!table) {
    std::cerr << "brisval-nimbra: cannot read the X11 display: " << table.error() << std::endl;
    return 2;
  }
  out << *table;
  return 0;
}

}  // namespace nimbra::app

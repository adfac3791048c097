/*
 * Builds the window table text for one display from a connection, window server and workspace made
 * just for this call. The table is computed once and returned.
 */
#include "backends/x11/WindowTable.h"

#include <unistd.h>

#include "backends/linux/PollMainLoop.h"
#include "backends/x11/X11WindowServer.h"
#include "backends/x11/X11Workspace.h"

namespace nimbra::x11 {

std::expected<std::string, std::string> windowTableOfDisplay(const char* display) {
  auto conn = X11Connection::open(display);
  if (!conn) return std::unexpected(conn.error());
  // The workspace posts its events here; the loop never runs.
  linux_backend::PollMainLoop loop;
  X11WindowServer windows(**conn);
  // An empty folder list and language: no desktop files are read.
  X11Workspace workspace(**conn, windows, loop, DesktopApplications({}, ""));
  const auto records = windows.onScreenWindows();
  // An empty list from a lost connection is an error, not an empty table.
  if (records.empty() && (*conn)->isLost()) return std::unexpected("the X server went away");
  return windowTable(records, getpid(), [&](ProcessID pid) { return workspace.application(pid); });
}

}  // namespace nimbra::x11

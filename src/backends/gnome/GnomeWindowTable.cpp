/*
 * Reads the shell once for the window-list command. It opens its own poll loop and session bus and
 * registers with the extension, which fails while the running program holds it. It then takes one
 * snapshot and formats it with no panels, naming applications from /proc and the XDG data
 * directories.
 */
#include "backends/gnome/GnomeWindowTable.h"

#include <unistd.h>

#include "backends/dbus/DbusConnection.h"
#include "backends/gnome/GnomeApplications.h"
#include "backends/gnome/GnomeShellClient.h"
#include "backends/gnome/GnomeWindowCache.h"
#include "backends/gnome/GnomeWindowServer.h"
#include "backends/linux/PollMainLoop.h"
#include "tracking/WindowTable.h"

namespace nimbra::gnome {

std::expected<std::string, std::string> windowTableOfGnome() {
  linux_backend::PollMainLoop loop;
  auto bus = dbus::Connection::openSession(loop);
  if (!bus) return std::unexpected("no session bus here (" + bus.error().describe() + ")");
  auto client = GnomeShellClient::open(**bus);
  if (!client) return std::unexpected(client.error());
  // monitors() waits on the shell; an empty answer leaves the records without positions.
  const ShellSnapshot snapshot{(*client)->windows(), (*client)->monitors()};
  const ProcessID self = ::getpid();
  const ApplicationSources sources{"/proc", dataDirsFromEnvironment()};
  return windowTable(windowRecords(snapshot, {}, self), self,
                     [&](ProcessID pid) { return applicationOf(pid, snapshot, sources); });
}

}  // namespace nimbra::gnome

/*
 * Reads the window table of a Hyprland instance once, without the main loop: monitors, then
 * clients parsed against them, then the table. The first failing step's error is returned.
 */
#include "backends/hyprland/HyprlandWindowTable.h"

#include <unistd.h>

#include "backends/hyprland/HyprlandClients.h"
#include "backends/hyprland/HyprlandIpc.h"
#include "backends/wayland/CompositorApplications.h"
#include "backends/wayland/CompositorWindowServer.h"
#include "tracking/WindowTable.h"

namespace nimbra::hyprland {

std::expected<std::string, std::string> windowTableOfHyprland(const std::filesystem::path& folder) {
  // No open() probe here, so an absent socket surfaces as the first request's error.
  HyprlandIpc ipc(folder);
  const auto monitorsAnswer = ipc.request("j/monitors");
  if (!monitorsAnswer) return std::unexpected(monitorsAnswer.error());
  const auto monitors = parseMonitors(*monitorsAnswer);
  if (!monitors) return std::unexpected(monitors.error());
  const auto clientsAnswer = ipc.request("j/clients");
  if (!clientsAnswer) return std::unexpected(clientsAnswer.error());
  const auto snapshot = parseClients(*clientsAnswer, *monitors);
  if (!snapshot) return std::unexpected(snapshot.error());
  // Each pid's application is looked up in the same snapshot the records came from.
  return windowTable(wayland::windowRecords(*snapshot), getpid(),
                     [&](ProcessID pid) { return wayland::applicationOf(pid, *snapshot); });
}

}  // namespace nimbra::hyprland

/*
 * Builds the window table of a sway desktop from one tree read: open the socket at `path`, send
 * GET_TREE, parse the reply, then hand the tree's window records, this process's pid and a
 * pid-to-application look-up over that same tree to windowTable.
 */
#include "backends/sway/SwayWindowTable.h"

#include <unistd.h>

#include "backends/sway/SwayIpc.h"
#include "backends/sway/SwayTree.h"
#include "backends/wayland/CompositorApplications.h"
#include "backends/wayland/CompositorWindowServer.h"
#include "tracking/WindowTable.h"

namespace nimbra::sway {

std::expected<std::string, std::string> windowTableOfSway(const std::string& path) {
  auto ipc = SwayIpc::open(path);
  // Each failing step returns its own error string as is, and no later step runs.
  if (!ipc) return std::unexpected(ipc.error());
  auto reply = (*ipc)->request(message::getTree);
  if (!reply) return std::unexpected(reply.error());
  const auto tree = parseTree(*reply);
  if (!tree) return std::unexpected(tree.error());
  return windowTable(wayland::windowRecords(*tree), getpid(),
                     [&](ProcessID pid) { return wayland::applicationOf(pid, *tree); });
}

}  // namespace nimbra::sway

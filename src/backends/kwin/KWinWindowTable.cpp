/*
 * Builds the window table of a KWin desktop in a single pass. It opens a bridge, takes the
 * bridge's latest report into a fresh window server, and passes the resulting records and an
 * application lookup to windowTable.
 */
#include "backends/kwin/KWinWindowTable.h"

#include <unistd.h>

#include "backends/kwin/KWinApplications.h"
#include "backends/kwin/KWinBridge.h"
#include "backends/kwin/KWinWindowServer.h"
#include "backends/linux/PollMainLoop.h"
#include "tracking/WindowTable.h"

namespace nimbra::kwin {

std::expected<std::string, std::string> windowTableOfKWin(const std::string& identifier,
                                                          const std::filesystem::path& resources) {
  linux_backend::PollMainLoop loop;
  KWinBridgeOptions options;
  // The pid suffix gives each listing a script name of its own, apart from a running program and
  // from other listings.
  options.identifier = identifier + ".WindowList.p" + std::to_string(::getpid());
  options.scriptTemplate = resources / "kwin" / "NimbraBridge.js";
  options.runtimeFolder = runtimeFolderFromEnvironment();
  auto bridge = KWinBridge::open(loop, options);
  if (!bridge) return std::unexpected(bridge.error());
  // An empty Layout gives no screens, so primaryHeight stays 0 and the records carry sizes but no
  // positions.
  KWinWindowServer windows(KWinWindowServer::Layout{});
  windows.update(*(*bridge)->latest());
  const auto view = windows.view();
  const auto folders = ApplicationFolders::fromEnvironment();
  return windowTable(windowRecords(view), getpid(),
                     [&](ProcessID pid) { return applicationOf(pid, view, folders); });
}

}  // namespace nimbra::kwin

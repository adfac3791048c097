// Runs in a sway session: takes the shortcut as the program does (a run-time
// binding to a nop with our tag, the binding and workspace events), prints
// "bound" once it is in place and "pressed N" for each press; ends when
// its standard input closes or sway goes. Driven by sway-shortcut.

#include <poll.h>
#include <unistd.h>

#include <iostream>

#include "backends/linux/PollMainLoop.h"
#include "backends/sway/SwayHotkeys.h"
#include "backends/sway/SwayIpc.h"

using namespace nimbra;

int main() {
  const auto path = sway::socketPathFromEnvironment();
  if (!path) {
    std::cerr << "sway_binding_check: SWAYSOCK is not set\n";
    return 2;
  }
  auto ipc = sway::SwayIpc::open(*path);
  if (!ipc) {
    std::cerr << "sway_binding_check: " << ipc.error() << "\n";
    return 2;
  }
  linux_backend::PollMainLoop loop;
  sway::SwayHotkeys hotkeys(**ipc, "brisval-nimbra");
  int presses = 0;
  auto handler = hotkeys.installHandler([&] { std::cout << "pressed " << ++presses << std::endl; });
  auto events = sway::SwayEvents::open(
      *path, {"binding", "workspace"}, loop,
      [&](const sway::Message& m) {
        hotkeys.handleEvent(m);
        if (m.type == sway::event::workspace && m.payload.find("\"reload\"") != std::string::npos) {
          std::cout << "reloaded" << std::endl;
        }
      },
      [&] { loop.quit(); });
  if (!events) {
    std::cerr << "sway_binding_check: " << events.error() << "\n";
    return 2;
  }
  const auto ref = hotkeys.registerHotkey(Key::f, kControl | kOption | kCommand);
  if (!ref) {
    std::cout << "refused " << ref.error() << std::endl;
    return 1;
  }
  std::cout << "bound" << std::endl;
  auto input = loop.watchReadable(STDIN_FILENO, [&] {
    char c;
    if (::read(STDIN_FILENO, &c, 1) <= 0) loop.quit();
  });
  loop.run();
  return 0;
}

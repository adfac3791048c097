#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "app/HeadlessDriver.h"

namespace {

constexpr const char* kHelp = R"(BRISVAL NIMBRA keeps one window sharp and softens everything behind it.

Usage: brisval-nimbra [--fast] [--duration SECONDS] [--help]

This build runs on the simulated desktop: it starts the controller, switches
the backdrop on, brings another application to the front, applies a preset,
tries compatibility mode, presses the global shortcut, and prints the status
line at each change. It exits on its own after a few seconds. Nothing on
your desktop or in your settings is touched.

  --fast               run the demonstration without waiting between steps
  --duration SECONDS   how long the demonstration lasts (default 5, at most 600)
  --help               show this text
)";

std::optional<std::filesystem::path> executableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  nimbra::app::DriverOptions options;
  options.executableDir = executableDir();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (arg == "--fast") {
      options.realTime = false;
    } else if (arg == "--duration" && i + 1 < argc) {
      try {
        std::size_t used = 0;
        const double d = std::stod(argv[++i], &used);
        if (used != std::strlen(argv[i]) || !(d > 0 && d <= 600)) throw std::invalid_argument("range");
        options.duration = d;
      } catch (const std::exception&) {
        std::cerr << "brisval-nimbra: --duration wants a number of seconds between 0 and 600\n";
        return 2;
      }
    } else {
      std::cerr << "brisval-nimbra: unknown option '" << arg << "' (try --help)\n";
      return 2;
    }
  }
  return nimbra::app::runHeadlessDriver(options, std::cout);
}

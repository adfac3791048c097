/*
 * Helpers that measure and launch the benchmarked program: processor time and voluntary context
 * switches read from /proc for a pid, and a fresh per-run settings folder set in the environment
 * before the program starts.
 */
#include "ProgramProbe.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nimbra::bench {

double processSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The process name in parentheses may hold spaces or ')', so fields are counted from the last
  // ')'; with none the result is 0.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  // Fields 14 and 15 count user and system clock ticks; at 100 ticks per second, 250 ticks give
  // 2.5 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long wakeUps(pid_t pid) {
  long total = 0;
  std::error_code ec;
  // Counts every thread; a vanished process sets ec and gives 0.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("voluntary_ctxt_switches:")) total += std::atol(line.c_str() + 24);
    }
  }
  return total;
}

std::filesystem::path freshConfig(const char* name, const std::string& settings) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("nimbra-bench-") + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "com.brisval.nimbra.json") << settings;
  // Must precede startProgram so the program reads this folder.
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // Its own runtime folder too, so the program never hands over to an
  // instance the user may be running.
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  return dir;
}

std::unique_ptr<x11::testing::Child> startProgram(x11::testing::XSession& session) {
  auto child = x11::testing::Child::spawn({NIMBRA_PROGRAM, "--backend", "x11"}, session.display(), true);
  if (!child) {
    std::fprintf(stderr, "cannot start the program: %s\n", child.error().c_str());
    std::exit(1);
  }
  return std::move(*child);
}

}  // namespace nimbra::bench

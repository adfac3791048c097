/*
 * Sums the first schedstat field of every thread, its nanoseconds on a processor, into seconds; an
 * unreadable thread or a missing process adds nothing.
 */
#include "ProcessTimes.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace nimbra::bench {

double runSeconds(pid_t pid) {
  unsigned long long total = 0;
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long onCpu = 0;
    if (in >> onCpu) total += onCpu;
  }
  return static_cast<double>(total) / 1e9;
}

}  // namespace nimbra::bench

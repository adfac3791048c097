/*
 * Builds a temporary folder of executable shell scripts that a test can put on a search path,
 * together with a log for each script. add() writes a script that appends its arguments to
 * name.calls and exits with a fixed status, and calls() reads that log back as one string per run.
 * Copying is deleted so that only one object owns dir_.
 */
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/linux/TestSupport.h"

namespace nimbra::linux_update {

// A private folder of stand-in programs for a test's PATH: each records
// every argument vector it was given (arguments joined by new lines) and
// exits with a chosen status. Nothing is ever really installed.
class FakePrograms {
 public:
  FakePrograms() = default;
  FakePrograms(const FakePrograms&) = delete;
  FakePrograms& operator=(const FakePrograms&) = delete;

  std::string path() const { return dir_.path().string(); }
  std::string program(const std::string& name) const { return (dir_ / name).string(); }

  // Each run writes its arguments separated by newlines and then a NUL byte. For example, a run
  // with "install" and "x.deb" followed by a run with no arguments leaves "install\nx.deb\0\0",
  // which calls() splits into {"install\nx.deb", ""}.
  void add(const std::string& name, int status) {
    const auto log = (dir_ / (name + ".calls")).string();
    addFile(name, 0755,
            "#!/bin/sh\n"
            "first=1\n"
            "for a in \"$@\"; do\n"
            "  if [ $first = 1 ]; then first=0; else printf '\\n' >> '" +
                log +
                "'; fi\n"
                "  printf '%s' \"$a\" >> '" +
                log +
                "'\n"
                "done\n"
                "printf '\\0' >> '" +
                log +
                "'\n"
                "exit " +
                std::to_string(status) + "\n");
  }
  // Overwrites any existing file of that name. The empty default lets a test create a file that
  // only carries a mode, such as 0644 for one that is not executable.
  void addFile(const std::string& name, unsigned mode, const std::string& contents = "") {
    std::ofstream(dir_ / name) << contents;
    ::chmod((dir_ / name).c_str(), mode);
  }

  // A log that does not exist reads as empty and yields no calls. Any text after the last NUL byte
  // is not returned.
  std::vector<std::string> calls(const std::string& name) const {
    std::ifstream in(dir_ / (name + ".calls"));
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
      out.push_back(all.substr(start, end - start));
    }
    return out;
  }

 private:
  testing_support::TempFolder dir_;
};

}  // namespace nimbra::linux_update

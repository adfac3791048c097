/*
 * Runs the program under test through a shell that replaces itself with it, writing its output and
 * errors to numbered files, and reads those files back. waitLine rescans the output file from an
 * offset kept across calls. residentKb reads VmRSS from /proc, and scanErrors counts sanitizer and
 * X error lines in an error log. Because the offset only advances, each line is matched at most
 * once, and a later waitLine sees only lines written since.
 */
#include "ProgramRun.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace nimbra::soak {

namespace {

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramRun::ProgramRun(const std::string& program, const std::string& display,
                       const std::filesystem::path& folder, int number)
    : out_(folder / ("out-" + std::to_string(number) + ".log")),
      err_(folder / ("err-" + std::to_string(number) + ".log")) {
  // exec keeps the shell out of it: the child's process is the program's.
  auto child = x11::testing::Child::spawn({"sh", "-c", "exec \"$0\" --backend x11 >\"$1\" 2>\"$2\"",
                                           program, out_.string(), err_.string()},
                                          display, false);
  if (!child) throw std::runtime_error(child.error());
  child_ = std::move(*child);
}

bool ProgramRun::waitLine(std::string_view prefix, std::chrono::milliseconds timeout) {
  return x11::testing::waitUntil(
      [&] {
        // The whole file is read again on every poll; only the offset limits what gets examined.
        const std::string text = contents(out_);
        // Only complete lines count. An unfinished last line has no newline yet, so read_ stops
        // before it and it is looked at on a later poll.
        for (std::size_t end; (end = text.find('\n', read_)) != std::string::npos;) {
          const std::string_view line(text.data() + read_, end - read_);
          read_ = end + 1;
          if (line.starts_with(prefix)) return true;
        }
        return false;
      },
      timeout);
}

long ProgramRun::residentKb() const {
  std::ifstream in("/proc/" + std::to_string(child_->pid()) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // The value is in kB; atol skips the spaces after the label and stops at " kB". A process that
    // is gone reads as 0.
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

ErrorLog scanErrors(const std::filesystem::path& log) {
  static const std::regex sanitizer("ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:");
  static const std::regex xError(
      "XCB error|X Error|X11 error|\\bBad(Window|Match|Drawable|Value|"
      "Access|Pixmap|Atom|Alloc|IDChoice|Length|Implementation)\\b");
  ErrorLog found;
  std::istringstream lines(contents(log));
  for (std::string line; std::getline(lines, line);) {
    const bool report = std::regex_search(line, sanitizer);
    // A line that matches both patterns counts as a sanitizer report only.
    const bool x = !report && std::regex_search(line, xError);
    found.sanitizerReports += report;
    found.xErrors += x;
    if ((report || x) && found.firstReport.empty()) found.firstReport = line;
  }
  return found;
}

}  // namespace nimbra::soak

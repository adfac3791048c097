#pragma once

// The real program on a soak's X server, its standard output and error
// written to files in the soak's folder so that nothing it prints can hold
// it up, and read back from there.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "XFixture.h"

namespace nimbra::soak {

class ProgramRun {
 public:
  // Starts `program` on `display`; `folder` receives out-N.log and err-N.log.
  ProgramRun(const std::string& program, const std::string& display,
             const std::filesystem::path& folder, int number);

  pid_t pid() const { return child_->pid(); }
  // Waits for a new output line that starts with `prefix`.
  bool waitLine(std::string_view prefix, std::chrono::milliseconds timeout);
  // Its exit status once it ended by itself (-1 for a signal), without waiting.
  std::optional<int> ended() { return child_->wait(std::chrono::milliseconds(0)); }
  std::optional<int> waitEnd(std::chrono::milliseconds timeout) { return child_->wait(timeout); }
  // SIGTERM, then SIGKILL after a bounded wait; the exit status.
  int stop() { return child_->stop(); }
  long residentKb() const;
  const std::filesystem::path& errors() const { return err_; }

 private:
  std::filesystem::path out_;
  std::filesystem::path err_;
  std::size_t read_ = 0;
  std::unique_ptr<x11::testing::Child> child_;
};

// What a program's standard error holds that a soak must report.
struct ErrorLog {
  int sanitizerReports = 0;  // AddressSanitizer, LeakSanitizer, UBSan
  int xErrors = 0;           // X protocol errors the program or Qt logged
  std::string firstReport;   // the first such line, for the summary
};
ErrorLog scanErrors(const std::filesystem::path& log);

}  // namespace nimbra::soak

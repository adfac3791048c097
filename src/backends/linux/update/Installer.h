#pragma once

// Hands a verified package to the system's installer.
//
// Implements: `pkexec apt-get install <package>` when both programs are on
// the search path (the administrator's password is asked by polkit), else
// `xdg-open <package>` (the desktop's software installer takes over). The
// program runs from an argument vector, never through a shell; the only text
// in it besides fixed words is the package's path, which the updater chose.
// Does not: install anything itself, or look in relative PATH entries.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra::linux_update {

struct InstallCommand {
  std::vector<std::string> arguments;  // arguments[0] is an absolute path
  bool handsOver = false;              // true for xdg-open: it returns before the install ends
};

// The absolute path of `name` in the first absolute entry of `searchPath`
// (PATH's form) that holds an executable file of that name.
std::optional<std::filesystem::path> findProgram(std::string_view name,
                                                 std::string_view searchPath);

// The command for `package` (an absolute path); none when neither installer exists.
std::optional<InstallCommand> installCommandFor(const std::filesystem::path& package,
                                                std::string_view searchPath);

struct InstallResult {
  enum class Outcome {
    installed,   // the installer finished with success
    handedOver,  // the desktop's installer has the package now
    declined,    // the administrator's password was not given
    failed,      // the installer could not start or reported an error
  };
  Outcome outcome = Outcome::failed;
  int status = -1;  // the exit status, when the program ran
};

// Runs `command` with standard input from /dev/null and waits for it.
// Blocking: call from a worker thread.
InstallResult runInstaller(const InstallCommand& command);

}  // namespace nimbra::linux_update

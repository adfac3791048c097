/*
 * Locates an installer on a PATH-form list and runs it without a shell. findProgram scans the list
 * for an absolute directory holding an executable. installCommandFor prefers pkexec with apt-get
 * and falls back to xdg-open. runInstaller spawns the chosen argument vector, waits for it and
 * turns its exit status into an outcome.
 */
#include "backends/linux/update/Installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace nimbra::linux_update {

namespace {

// pkexec's own exit statuses when the password dialog was dismissed (126)
// or the user may not act as administrator (127).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

// Requires a regular file that the process may execute, so directories and non-executable files
// with the name are skipped.
bool isExecutableFile(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> findProgram(std::string_view name,
                                                 std::string_view searchPath) {
  std::size_t start = 0;
  // The `<=` visits a trailing empty entry too; "/usr/bin::/bin" yields "/usr/bin", "" and "/bin".
  // When no colon remains, find returns npos and min clamps it to the end. An empty searchPath
  // yields one empty entry and no match.
  while (start <= searchPath.size()) {
    const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
    const std::filesystem::path dir(searchPath.substr(start, end - start));
    // An empty or relative entry means the current folder: never trusted.
    if (dir.is_absolute() && isExecutableFile(dir / name)) return dir / name;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<InstallCommand> installCommandFor(const std::filesystem::path& package,
                                                std::string_view searchPath) {
  const auto pkexec = findProgram("pkexec", searchPath);
  const auto aptGet = findProgram("apt-get", searchPath);
  if (pkexec && aptGet) {
    // apt-get is passed to pkexec as an absolute path, so the program run as administrator is the
    // one found here.
    return InstallCommand{{pkexec->string(), aptGet->string(), "install", package.string()}, false};
  }
  if (const auto open = findProgram("xdg-open", searchPath)) {
    return InstallCommand{{open->string(), package.string()}, true};
  }
  return std::nullopt;
}

InstallResult runInstaller(const InstallCommand& command) {
  std::vector<char*> argv;
  for (const auto& a : command.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawn, not posix_spawnp: argv[0] is used as the exact path, with no further search.
  const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A spawn failure returns the default result: failed, status -1.
  if (error != 0) return {};

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  // A child that was killed by a signal counts as failed.
  if (!WIFEXITED(status)) return {};
  const int code = WEXITSTATUS(status);
  using O = InstallResult::Outcome;
  if (code == 0) return {command.handsOver ? O::handedOver : O::installed, code};
  // 126 and 127 are read as pkexec's statuses only when pkexec ran. With xdg-open they are
  // ordinary failures.
  if (!command.handsOver && (code == kPkexecDismissed || code == kPkexecNotAuthorised)) {
    return {O::declined, code};
  }
  return {O::failed, code};
}

}  // namespace nimbra::linux_update

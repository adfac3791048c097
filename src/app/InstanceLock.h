#pragma once

// One running instance per user, whatever happens to the control socket: the
// instance holds an advisory lock (flock) on a file in a folder of the user's
// own for as long as it runs. The kernel lets go of it when the process ends,
// however it ends, so a crashed instance never blocks the next start.

#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace nimbra::app {

enum class InstanceLockProblem {
  heldByAnother,  // another process holds the lock: an instance runs
  failed,         // the folder or the file cannot be used
};

struct InstanceLockError {
  InstanceLockProblem problem;
  std::string message;
};

class InstanceLock {
 public:
  // Creates the folder (mode 0700, parents as the umask says) and the file
  // (mode 0600) when missing, refuses a folder of someone else's, a
  // symbolic link or a file that is not a regular one, and takes the lock
  // without waiting.
  static std::expected<InstanceLock, InstanceLockError> acquire(const std::filesystem::path& file);

  InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace nimbra::app

/*
 * Takes the single-instance lock. The folder is checked and created through secureControlFolder,
 * then the file is opened without following links. The file is checked to be a regular file owned
 * by the effective user, and it is locked with a non-blocking exclusive flock. The descriptor
 * lives in the returned InstanceLock, and the destructor or a move-assignment closes it, which
 * releases the lock.
 */
#include "app/InstanceLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/ControlServer.h"

namespace nimbra::app {

namespace {

std::unexpected<InstanceLockError> failure(std::string message) {
  return std::unexpected(InstanceLockError{InstanceLockProblem::failed, std::move(message)});
}

}  // namespace

std::expected<InstanceLock, InstanceLockError> InstanceLock::acquire(
    const std::filesystem::path& file) {
  if (auto folder = secureControlFolder(file.parent_path(), true); !folder) {
    return failure(folder.error());
  }
  // Never through a link, never blocking on something that is not a file.
  const int fd =
      open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return failure("cannot open " + file.string() + ": " + std::strerror(errno));
  // The descriptor is wrapped at once, so every early return below closes it.
  InstanceLock lock(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    return failure(file.string() + " is not a file of this user's own");
  }
  // Retried only when a signal interrupts the call; EWOULDBLOCK means another process holds the
  // lock.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      return std::unexpected(InstanceLockError{InstanceLockProblem::heldByAnother,
                                               "another instance holds " + file.string()});
    }
    return failure("cannot lock " + file.string() + ": " + std::strerror(errno));
  }
  return lock;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace nimbra::app

/*
 * Blocks SIGINT and SIGTERM and opens a signalfd for them; the destructor closes it and unblocks
 * them again.
 */
#include "app/StopSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace nimbra::app {

StopSignals::StopSignals() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGTERM);
  sigprocmask(SIG_BLOCK, &set_, nullptr);
  fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals() {
  if (fd_ >= 0) close(fd_);
  sigprocmask(SIG_UNBLOCK, &set_, nullptr);
}

void StopSignals::drain() {
  signalfd_siginfo info{};
  // The descriptor is non-blocking, so the loop ends as soon as nothing is pending.
  while (read(fd_, &info, sizeof info) == sizeof info) {
  }
}

}  // namespace nimbra::app

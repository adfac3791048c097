#pragma once

#include <signal.h>

namespace nimbra::app {

// SIGINT and SIGTERM arrive as a readable descriptor on the main loop, so the
// program stops between two tasks rather than inside one. Made before any
// thread starts (Qt's included), so that every thread inherits the blocked
// mask and the signals wait for the descriptor.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  int fd() const { return fd_; }
  // Reads what is pending, so the descriptor is quiet again.
  void drain();

 private:
  sigset_t set_{};
  int fd_ = -1;
};

}  // namespace nimbra::app

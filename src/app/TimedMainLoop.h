#pragma once

#include <chrono>
#include <cstdint>

#include "platform/MainLoop.h"

namespace nimbra::app {

// A main loop that runs every task on another one and keeps the longest a
// single task took: monitor passes, X event handling, control requests.
// Measuring tools read it through the control socket to find the slowest
// pass without trusting a clock inside the pass itself. Main thread only,
// except post(), which stays thread-safe.
class TimedMainLoop final : public MainLoop {
 public:
  explicit TimedMainLoop(MainLoop& inner) : inner_(inner) {}

  TimePoint now() const override { return inner_.now(); }
  void post(Task task) override;
  TaskHandle schedule(Duration delay, Task task) override;
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override;
  TaskHandle watchReadable(int fd, Task onReadable) override;

  std::chrono::microseconds slowestTask() const { return slowest_; }
  std::uint64_t tasksRun() const { return count_; }
  // Starts both figures afresh.
  void restart() {
    slowest_ = std::chrono::microseconds(0);
    count_ = 0;
  }

 private:
  Task timed(Task task);

  MainLoop& inner_;
  std::chrono::microseconds slowest_{0};
  std::uint64_t count_ = 0;
};

}  // namespace nimbra::app

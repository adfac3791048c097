#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/MainLoop.h"

namespace nimbra::app {

// A main loop that runs every task on another one and times each: monitor
// passes, X event handling, control requests. Tasks are known by the name
// they give themselves (TaskLabel), or else by how they were queued.
// Measuring tools read the figures through the control socket, to find the
// slowest task without trusting a clock inside the task itself. Main
// thread only, except post(), which stays thread-safe.
class TimedMainLoop final : public MainLoop {
 public:
  explicit TimedMainLoop(MainLoop& inner) : inner_(inner) {}

  TimePoint now() const override { return inner_.now(); }
  void post(Task task) override;
  TaskHandle schedule(Duration delay, Task task) override;
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override;
  TaskHandle watchReadable(int fd, Task onReadable) override;

  std::chrono::microseconds slowestTask() const { return slowest_; }
  const std::string& slowestName() const { return slowestName_; }
  std::uint64_t tasksRun() const { return count_; }
  // The time 99 % of the tasks run so far stayed within.
  std::chrono::microseconds percentile99() const;
  // "name longest/count" for every kind of task seen, longest first.
  std::string byName() const;
  // Starts every figure afresh.
  void restart();

 private:
  struct Kind {
    std::chrono::microseconds longest{0};
    std::uint64_t count = 0;
  };
  Task timed(const char* how, Task task);
  void note(const char* name, std::chrono::microseconds took);

  MainLoop& inner_;
  std::chrono::microseconds slowest_{0};
  std::string slowestName_;
  std::uint64_t count_ = 0;
  // Tasks per power-of-two bucket of microseconds: a percentile without
  // keeping every time of a long run.
  std::vector<std::uint64_t> buckets_ = std::vector<std::uint64_t>(40, 0);
  std::map<std::string, Kind> kinds_;
};

}  // namespace nimbra::app

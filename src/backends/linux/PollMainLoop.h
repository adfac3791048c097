#pragma once

// The Linux main loop: ppoll(2) over a wake-up eventfd, a timer descriptor
// and the watched descriptors.
//
// Implements:
// - now() on CLOCK_BOOTTIME: keeps counting while the machine is suspended
//   and ignores changes of the wall clock.
// - post() from any thread, waking a blocked loop; posts after quit() are
//   dropped.
// - schedule() and repeat(): time order, then scheduling order (posted tasks
//   count as due when posted). A repeating timer that fell behind fires once
//   and keeps its rhythm from then on. Negative delays run as soon as
//   possible; absurdly long ones are capped at a century.
// - Timers wake the loop through a CLOCK_BOOTTIME timer descriptor, so a
//   deadline that passes while the machine sleeps fires on waking rather than
//   after the remaining awake time.
// - watchReadable(): level-triggered, so the task runs on every turn the
//   descriptor has data, a hang-up or an error; the owner reads or cancels.
//   A descriptor closed while watched ends its watch (the handle turns
//   inactive) instead of spinning the loop.
// - Cancelling from inside a task (its own handle or another's) is safe;
//   cancelled work never runs, even if it was due in the same turn.
// - run() until quit(); quit() from a task or any thread; runFor() for tests
//   and short waits. EINTR just starts another turn.
//
// Not implemented:
// - Tolerance is ignored: every timer wakes at its own due time.
// - Repeat intervals under 1 ms are raised to 1 ms, so a zero interval cannot
//   spin the processor.
// - quit() is final: the loop cannot be restarted and work still queued is
//   discarded with the loop.
// - Nested run()/runFor() from inside a task return at once.
// - Watching for writability.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/MainLoop.h"

namespace nimbra::linux_backend {

class PollMainLoop final : public MainLoop {
 public:
  PollMainLoop();
  ~PollMainLoop() override;
  PollMainLoop(const PollMainLoop&) = delete;
  PollMainLoop& operator=(const PollMainLoop&) = delete;

  TimePoint now() const override;
  void post(Task task) override;
  TaskHandle schedule(Duration delay, Task task) override;
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override;
  TaskHandle watchReadable(int fd, Task onReadable) override;

  // Dispatches work until quit().
  void run();
  // Dispatches work for `d` (at least one turn that does not block), then
  // returns; returns early on quit().
  void runFor(Duration d);
  // Stops the loop for good: run() returns once the task that is running
  // returns, nothing queued runs, later posts are dropped. Thread-safe.
  void quit();
  bool stopped() const { return stopped_.load(); }

 private:
  using Flag = std::shared_ptr<std::atomic<bool>>;
  struct Timer {
    std::shared_ptr<Task> task;
    Flag cancelled;        // null for posted tasks, which cannot be cancelled
    Duration interval{0};  // zero: runs once
  };
  struct Posted {
    TimePoint at;
    std::uint64_t seq;
    Task task;
  };
  struct Watch {
    int fd;
    Task task;
    Flag cancelled;
  };
  using Key = std::pair<TimePoint, std::uint64_t>;

  TaskHandle add(TimePoint due, Duration interval, Task task);
  void takeInbox();
  void turn(std::optional<TimePoint> until);
  std::optional<TimePoint> nextDue();
  void waitAndDispatchWatches(std::optional<TimePoint> wake);
  void runDue();
  void armTimer(std::optional<TimePoint> at);
  void wake();

  int wakeFd_ = -1;
  int timerFd_ = -1;
  std::optional<TimePoint> armedAt_;
  std::atomic<std::uint64_t> seq_{0};
  std::map<Key, Timer> queue_;
  std::size_t sweepAt_;
  std::vector<std::shared_ptr<Watch>> watches_;
  bool running_ = false;

  std::mutex inboxMutex_;
  std::vector<Posted> inbox_;
  std::atomic<bool> stopped_{false};
};

}  // namespace nimbra::linux_backend

#pragma once

// Simulated main loop on virtual time.
// Implements: post (thread-safe), schedule, repeat (with tolerance recorded),
// now. Not implemented: watchReadable (there are no descriptors; the handle
// is inactive).

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/MainLoop.h"

namespace nimbra::sim {

class SimMainLoop final : public MainLoop {
 public:
  struct TimerInfo {
    Duration interval;
    Duration tolerance;
  };

  SimMainLoop() = default;

  TimePoint now() const override { return now_; }
  void post(Task task) override;
  TaskHandle schedule(Duration delay, Task task) override;
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override;
  TaskHandle watchReadable(int fd, Task onReadable) override;

  // Moves virtual time forward by `d`, running every task and timer that
  // falls due on the way, in time order (ties in scheduling order). The
  // clock reads each task's due time while it runs.
  void advance(Duration d);
  void advanceSeconds(double s) { advance(seconds(s)); }
  // Runs what is due now, including tasks those tasks post.
  void runPending() { advance(Duration::zero()); }
  // The machine sleeps for `d`: the clock jumps and nothing runs meanwhile;
  // on waking, each late timer fires once.
  void suspend(Duration d);

  // Repeating timers that are still active.
  std::vector<TimerInfo> activeTimers() const;
  // Tasks and timers waiting (cancelled ones excluded).
  std::size_t pendingCount() const;
  // The times the loop woke from sleep so far: each virtual moment at
  // which a timer or a delayed task ran (what it posted counts with it).
  std::uint64_t wakeUps() const { return wakeUps_; }

 private:
  struct Entry {
    Task task;
    std::shared_ptr<std::atomic<bool>> cancelled;
    Duration interval{0};  // zero: runs once
    Duration tolerance{0};
  };
  using Key = std::tuple<TimePoint, std::uint64_t>;

  TaskHandle add(TimePoint due, Entry entry);
  void takeInbox();

  TimePoint now_{};
  std::uint64_t seq_ = 0;
  std::uint64_t wakeUps_ = 0;
  std::map<Key, Entry> queue_;
  std::mutex inboxMutex_;
  std::vector<Task> inbox_;
};

}  // namespace nimbra::sim

/*
 * Runs tasks on a virtual clock. post() collects tasks from any thread in a mutex-guarded inbox,
 * while schedule() and repeat() put entries straight into a map ordered by (due time, sequence
 * number). advance() moves posted tasks into that map at the current time, then takes the earliest
 * entries up to the target one at a time, setting the clock to each one's due time. It re-queues a
 * repeating timer before running it, and finally leaves the clock at the target. suspend() jumps
 * the clock, pulls every overdue entry to the wake-up time and runs them. An entry and its handle
 * share one atomic flag, so a cancelled entry stays queued until it is reached and skipped.
 */
#include "backends/sim/SimMainLoop.h"

#include <algorithm>

namespace nimbra::sim {

// Only the inbox is locked; takeInbox() moves its tasks into queue_ on whichever thread calls
// advance or suspend.
void SimMainLoop::post(Task task) {
  std::lock_guard lock(inboxMutex_);
  inbox_.push_back(std::move(task));
}

TaskHandle SimMainLoop::add(TimePoint due, Entry entry) {
  // Any flag the caller put in the entry is replaced; the handle shares this one, so cancelling
  // through the handle makes advance skip the entry.
  entry.cancelled = std::make_shared<std::atomic<bool>>(false);
  TaskHandle handle(entry.cancelled);
  // seq_ only grows, so entries with the same due time run in the order they were added.
  queue_.emplace(Key{due, seq_++}, std::move(entry));
  return handle;
}

TaskHandle SimMainLoop::schedule(Duration delay, Task task) {
  // A negative delay is clamped to zero, so a task never lands before the clock; the zero interval
  // makes it run once.
  return add(now_ + std::max(delay, Duration::zero()), Entry{std::move(task), {}, {}, {}});
}

TaskHandle SimMainLoop::repeat(Duration interval, Duration tolerance, Task task) {
  // A zero interval would spin forever on virtual time.
  interval = std::max(interval, Duration(1));
  // The first firing is one interval from now, not at once.
  return add(now_ + interval, Entry{std::move(task), {}, interval, tolerance});
}

TaskHandle SimMainLoop::watchReadable(int, Task) { return TaskHandle(); }

void SimMainLoop::takeInbox() {
  std::vector<Task> tasks;
  {
    std::lock_guard lock(inboxMutex_);
    // Swapping under the lock keeps the lock short; tasks posted while these run land in the fresh
    // inbox and are picked up on the next pass of advance.
    tasks.swap(inbox_);
  }
  for (auto& t : tasks) {
    // Posted tasks are due now, behind anything already due now, and get no handle, so they cannot
    // be cancelled.
    queue_.emplace(Key{now_, seq_++},
                   Entry{std::move(t), std::make_shared<std::atomic<bool>>(false), {}, {}});
  }
}

void SimMainLoop::advance(Duration d) {
  const TimePoint target = now_ + std::max(d, Duration::zero());
  for (;;) {
    takeInbox();
    if (queue_.empty()) break;
    auto it = queue_.begin();
    const TimePoint due = std::get<0>(it->first);
    // Entries due after the target stay queued for a later call.
    if (due > target) break;
    // The entry is taken out and erased before it runs, so the task may add or cancel entries
    // without disturbing this iteration.
    Entry entry = std::move(it->second);
    queue_.erase(it);
    if (entry.cancelled->load()) continue;
    // Several entries at the same moment count as one wake-up: after the first, the clock already
    // equals their due time.
    if (due > now_) ++wakeUps_;
    now_ = std::max(now_, due);
    if (entry.interval > Duration::zero()) {
      // A timer that fell behind (a suspended machine) fires once, then
      // keeps its rhythm from now on.
      TimePoint next = due + entry.interval;
      // If the next time is not past the clock, the rhythm restarts from the clock: with interval
      // 10, due 0 and clock 25, next is 35, not 10.
      if (next <= now_) next = now_ + entry.interval;
      // The copy shares the cancelled flag, so a task that cancels its own handle also stops this
      // next firing.
      queue_.emplace(Key{next, seq_++}, Entry{entry.task, entry.cancelled, entry.interval,
                                              entry.tolerance});
    }
    entry.task();
  }
  now_ = target;
}

void SimMainLoop::suspend(Duration d) {
  takeInbox();
  // The inbox is emptied first, so tasks posted before sleeping also move to the wake-up time.
  now_ += std::max(d, Duration::zero());
  // Everything that fell due while asleep now runs at the wake-up time.
  std::map<Key, Entry> late;
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (std::get<0>(it->first) < now_) {
      // The old sequence number is kept, so late entries run in the order they were added, not in
      // their old due order.
      late.emplace(Key{now_, std::get<1>(it->first)}, std::move(it->second));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  queue_.merge(late);
  // These runs add no wake-ups, since their due time equals the clock.
  runPending();
}

std::vector<SimMainLoop::TimerInfo> SimMainLoop::activeTimers() const {
  std::vector<TimerInfo> out;
  for (const auto& [key, e] : queue_) {
    if (e.interval > Duration::zero() && !e.cancelled->load()) out.push_back({e.interval, e.tolerance});
  }
  return out;
}

std::size_t SimMainLoop::pendingCount() const {
  // Tasks still in the inbox are not counted.
  return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const auto& kv) {
    return !kv.second.cancelled->load();
  }));
}

}  // namespace nimbra::sim

/*
 * Wraps every task handed to the inner loop in a closure that times it and records the figure by
 * name. note keeps a total count, power-of-two buckets of microseconds, the longest run and count
 * for each name, and the single slowest task. percentile99 and byName read these figures, and
 * restart clears them all.
 */
#include "app/TimedMainLoop.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <sstream>

#include "platform/TaskLabel.h"

namespace nimbra::app {

// `how` is stored as a raw pointer, so it must outlive the task; the string literals passed below
// do.
Task TimedMainLoop::timed(const char* how, Task task) {
  // Shared, so that a task that cancels its own handle keeps running.
  return [this, how, task = std::make_shared<Task>(std::move(task))] {
    // Any label set outside a task is cleared first, so it is not credited to this one.
    TaskLabel::take();  // a name left over from work outside any task
    const auto start = std::chrono::steady_clock::now();
    // A second reference keeps the Task alive even if running it destroys the closure that holds
    // the first.
    const auto keep = task;
    (*keep)();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const char* name = TaskLabel::take();
    note(name ? name : how, took);
  };
}

void TimedMainLoop::note(const char* name, std::chrono::microseconds took) {
  ++count_;
  // Negative durations clamp to 0, and bit_width picks the bucket: 0 µs goes to bucket 0, 1 to 1,
  // 2–3 to 2, and 1000 to 10. Everything from 2^38 µs up shares the last bucket.
  const auto us = static_cast<std::uint64_t>(std::max<std::int64_t>(took.count(), 0));
  const auto bucket = std::min<std::size_t>(std::bit_width(us), buckets_.size() - 1);
  ++buckets_[bucket];
  auto& kind = kinds_[name];
  ++kind.count;
  kind.longest = std::max(kind.longest, took);
  if (took > slowest_) {
    slowest_ = took;
    slowestName_ = name;
  }
}

// The upper end of the bucket the 99th percentile falls in: never below
// the true figure, at most twice it.
std::chrono::microseconds TimedMainLoop::percentile99() const {
  // With 250 tasks, within is 250 − 2 = 248. The first bucket b whose running total reaches 248
  // gives 2^b − 1, the largest time it holds: bucket 10 gives 1023 µs. With no tasks, seen never
  // exceeds 0 and the result is 0.
  const std::uint64_t within = count_ - count_ / 100;
  std::uint64_t seen = 0;
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    seen += buckets_[b];
    if (seen >= within && seen > 0) {
      return std::chrono::microseconds(b == 0 ? 0 : (std::uint64_t{1} << b) - 1);
    }
  }
  return std::chrono::microseconds(0);
}

std::string TimedMainLoop::byName() const {
  std::vector<std::pair<std::string, Kind>> kinds(kinds_.begin(), kinds_.end());
  std::ranges::sort(kinds, [](const auto& a, const auto& b) { return a.second.longest > b.second.longest; });
  std::ostringstream out;
  for (const auto& [name, kind] : kinds) {
    // tellp is above 0 only once something has been written, so ", " goes only between entries, as
    // in "timer 1500/20, posted task 300/7".
    if (out.tellp() > 0) out << ", ";
    out << name << ' ' << kind.longest.count() << '/' << kind.count;
  }
  return out.str();
}

void TimedMainLoop::restart() {
  slowest_ = std::chrono::microseconds(0);
  slowestName_.clear();
  count_ = 0;
  std::ranges::fill(buckets_, 0);
  kinds_.clear();
}

// The method a task is queued through supplies its fallback name when the task sets no label.
void TimedMainLoop::post(Task task) { inner_.post(timed("posted task", std::move(task))); }

TaskHandle TimedMainLoop::schedule(Duration delay, Task task) {
  return inner_.schedule(delay, timed("delayed task", std::move(task)));
}

TaskHandle TimedMainLoop::repeat(Duration interval, Duration tolerance, Task task) {
  return inner_.repeat(interval, tolerance, timed("timer", std::move(task)));
}

TaskHandle TimedMainLoop::watchReadable(int fd, Task onReadable) {
  return inner_.watchReadable(fd, timed("descriptor read", std::move(onReadable)));
}

}  // namespace nimbra::app

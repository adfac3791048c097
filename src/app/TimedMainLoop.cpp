#include "app/TimedMainLoop.h"

#include <algorithm>
#include <memory>

namespace nimbra::app {

Task TimedMainLoop::timed(Task task) {
  // Shared, so that a task that cancels its own handle keeps running.
  return [this, task = std::make_shared<Task>(std::move(task))] {
    const auto start = std::chrono::steady_clock::now();
    const auto keep = task;
    (*keep)();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    slowest_ = std::max(slowest_, took);
    ++count_;
  };
}

void TimedMainLoop::post(Task task) { inner_.post(timed(std::move(task))); }

TaskHandle TimedMainLoop::schedule(Duration delay, Task task) {
  return inner_.schedule(delay, timed(std::move(task)));
}

TaskHandle TimedMainLoop::repeat(Duration interval, Duration tolerance, Task task) {
  return inner_.repeat(interval, tolerance, timed(std::move(task)));
}

TaskHandle TimedMainLoop::watchReadable(int fd, Task onReadable) {
  return inner_.watchReadable(fd, timed(std::move(onReadable)));
}

}  // namespace nimbra::app

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/Time.h"

namespace nimbra {

using Task = std::function<void()>;

// Handle of a delayed task, a repeating timer or a descriptor watch. Cancels
// on destruction, so an owner that goes away leaves nothing behind that could
// call into it. Copying is not allowed; moving is.
//
// A loop may give the handle a cancel hook: it runs exactly once, on the
// first cancellation, from whichever thread cancels, so that the loop can
// stop a timer or a descriptor watch at once rather than notice the flag on
// its next wake-up (a watch on a readable descriptor would otherwise spin).
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<std::atomic<bool>> cancelled, std::function<void()> onCancel = {})
      : cancelled_(std::move(cancelled)), onCancel_(std::move(onCancel)) {}
  TaskHandle(TaskHandle&&) noexcept = default;
  TaskHandle& operator=(TaskHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      cancelled_ = std::move(other.cancelled_);
      onCancel_ = std::move(other.onCancel_);
    }
    return *this;
  }
  TaskHandle(const TaskHandle&) = delete;
  TaskHandle& operator=(const TaskHandle&) = delete;
  ~TaskHandle() { cancel(); }

  void cancel() {
    // The exchange makes the hook run once even when the loop shares the
    // flag with other handles or cancels it itself.
    if (cancelled_ && !cancelled_->exchange(true) && onCancel_) onCancel_();
    cancelled_.reset();
    onCancel_ = nullptr;
  }
  // True while the task is scheduled and not cancelled (a fired one-shot task
  // stays "active" until cancelled or reset; owners clear their handle).
  bool active() const { return cancelled_ && !cancelled_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> cancelled_;
  std::function<void()> onCancel_;
};

// The main thread's loop. Every method except post() must be called on the
// main thread; post() may be called from any thread. Tasks never run inline:
// each runs on a later turn of the loop.
class MainLoop {
 public:
  virtual ~MainLoop() = default;

  // The program's clock (see Time.h). Never fails.
  virtual TimePoint now() const = 0;

  // Runs `task` on the main thread after the current work. Thread-safe.
  // Tasks posted after the loop stopped are dropped.
  virtual void post(Task task) = 0;

  // Runs `task` once, `delay` from now, unless the handle is cancelled first.
  [[nodiscard]] virtual TaskHandle schedule(Duration delay, Task task) = 0;

  // Runs `task` every `interval` until cancelled. `tolerance` lets the loop
  // coalesce wake-ups; a late tick is run once, not once per missed interval.
  [[nodiscard]] virtual TaskHandle repeat(Duration interval, Duration tolerance, Task task) = 0;

  // Runs `onReadable` on the main thread whenever `fd` can be read. A backend
  // without descriptors returns an inactive handle.
  [[nodiscard]] virtual TaskHandle watchReadable(int fd, Task onReadable) = 0;
};

// A serial queue off the main thread: tasks run one after another, in the
// order submitted. Results go back to the main thread through MainLoop::post.
class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  virtual const std::string& label() const = 0;
  // Thread-safe. Tasks submitted while the queue shuts down are dropped.
  virtual void async(Task task) = 0;
};

// Creates the serial queues the core asks for, labelled for diagnostics.
class WorkQueueFactory {
 public:
  virtual ~WorkQueueFactory() = default;
  virtual std::unique_ptr<WorkQueue> makeQueue(std::string label) = 0;
};

}  // namespace nimbra

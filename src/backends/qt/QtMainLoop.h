#pragma once

// The core's main loop on Qt's event loop, so that the desktop backends and
// the core run unchanged inside the Qt program. The program runs Qt's loop
// (QApplication::exec()); this class only feeds it.
//
// Implements:
// - now() on CLOCK_BOOTTIME, like PollMainLoop: it keeps counting while the
//   machine is suspended (Qt's own clocks stop) and ignores the wall clock.
// - post() from any thread, as a queued call on an object living in the
//   application's thread; posts from one thread run in posting order. Posts
//   after the loop or the application is gone are dropped.
// - schedule(): a delay of zero or less is posted, so it runs in order with
//   the posts around it; a longer one is a precise single-shot timer that
//   never runs before its due time on the boot clock (a delay beyond Qt's
//   range of about 24 days is re-armed until due).
// - repeat(): a timer of Qt::CoarseTimer when `tolerance` is positive (Qt may
//   shift each tick by about 5% of the interval to batch wake-ups), else of
//   Qt::PreciseTimer. Intervals are whole milliseconds, at least one; a late
//   tick runs once and the rhythm continues from it.
// - watchReadable(): a QSocketNotifier; the task runs on every turn the
//   descriptor is readable; the owner reads or cancels.
// - Cancelling acts at once through the handle's hook: the timer stops or the
//   notifier is disabled in the same call (deleted later), so a cancelled
//   watch on a readable descriptor cannot spin. Cancelling from inside the
//   task itself is safe. From another thread the stop is handed to the
//   application's thread; until it lands, the cancelled flag keeps the task
//   from running.
//
// Not implemented:
// - One order across timers and posts: timers run in due order, posts in
//   posting order, and a timer due at the same moment as a post may run on
//   either side of it.
// - Timers wait on Qt's monotonic clock: a deadline that passes while the
//   machine sleeps fires once the remaining awake time has passed, not on
//   waking (now() does count the sleep, so code that compares deadlines with
//   now() sees the right time).
// - A descriptor closed while watched is not detected; its owner cancels the
//   watch before closing it.
// - run() and quit(): the application's loop runs the program.
// - Watching for writability.

#include <memory>

#include "platform/MainLoop.h"

class QObject;

namespace nimbra::qt {

class QtMainLoop final : public MainLoop {
 public:
  // On the application's thread, once the QCoreApplication exists; without
  // one every post is dropped and every handle comes back inactive.
  QtMainLoop();
  ~QtMainLoop() override;
  QtMainLoop(const QtMainLoop&) = delete;
  QtMainLoop& operator=(const QtMainLoop&) = delete;

  TimePoint now() const override;
  void post(Task task) override;
  TaskHandle schedule(Duration delay, Task task) override;
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override;
  TaskHandle watchReadable(int fd, Task onReadable) override;

  // Shared with the handles' cancel hooks, which may outlive the loop.
  struct Shared;

 private:
  bool open() const;

  std::shared_ptr<Shared> shared_;
  // Parent of every timer and notifier; deleting it ends them all.
  QObject* context_ = nullptr;
};

}  // namespace nimbra::qt

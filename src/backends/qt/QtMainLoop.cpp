#include "backends/qt/QtMainLoop.h"

#include <time.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>

namespace nimbra::qt {

struct QtMainLoop::Shared {
  std::mutex mutex;
  // Null once the loop or the application is gone: posts are dropped then.
  QObject* context = nullptr;
  QThread* thread = nullptr;
};

namespace {

using namespace std::chrono_literals;
using Flag = std::shared_ptr<std::atomic<bool>>;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

TimePoint bootNow() {
  timespec ts{};
  // CLOCK_BOOTTIME exists on every kernel this program runs on; the fallback
  // keeps now() total.
  if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0) ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return TimePoint(Duration(static_cast<std::int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec));
}

// Qt counts timer intervals in int milliseconds. Rounded up, so that a timer
// never fires before its due time for want of a fraction.
std::chrono::milliseconds timerInterval(Duration d) {
  constexpr auto kLongest = std::chrono::milliseconds(std::numeric_limits<int>::max());
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d);
  return std::clamp(ms, std::chrono::milliseconds(1), kLongest);
}

// Must run on the application's thread. Stops at once; the object goes on a
// later turn, since this may run inside its own signal.
void stopSource(const QPointer<QObject>& source) {
  if (!source) return;
  if (auto* timer = qobject_cast<QTimer*>(source)) timer->stop();
  if (auto* notifier = qobject_cast<QSocketNotifier*>(source)) notifier->setEnabled(false);
  source->deleteLater();
}

std::function<void()> stopper(const std::shared_ptr<QtMainLoop::Shared>& shared, QObject* source) {
  return [weak = std::weak_ptr(shared), source = QPointer<QObject>(source)] {
    const auto s = weak.lock();
    if (!s) return;
    if (QThread::currentThread() == s->thread) {
      stopSource(source);
      return;
    }
    std::lock_guard lock(s->mutex);
    if (s->context) {
      QMetaObject::invokeMethod(
          s->context, [source] { stopSource(source); }, Qt::QueuedConnection);
    }
  };
}

}  // namespace

QtMainLoop::QtMainLoop() : shared_(std::make_shared<Shared>()) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  context_ = new QObject;
  shared_->context = context_;
  shared_->thread = context_->thread();
  // The application may go first; posts from other threads then have no
  // loop to run on.
  QObject::connect(app, &QObject::destroyed, context_, [shared = shared_] {
    std::lock_guard lock(shared->mutex);
    shared->context = nullptr;
  });
}

QtMainLoop::~QtMainLoop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->context = nullptr;
  }
  // Outside the lock: deleting drops queued posts, whose tasks may own
  // handles whose hooks reach for the shared state.
  delete context_;
}

bool QtMainLoop::open() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->context != nullptr;
}

TimePoint QtMainLoop::now() const { return bootNow(); }

void QtMainLoop::post(Task task) {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->context) return;
  QMetaObject::invokeMethod(shared_->context, std::move(task), Qt::QueuedConnection);
}

TaskHandle QtMainLoop::schedule(Duration delay, Task task) {
  if (!open()) return TaskHandle();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  if (delay <= Duration::zero()) {
    post([cancelled, task = std::move(task)] {
      if (!cancelled->load()) task();
    });
    return TaskHandle(std::move(cancelled));
  }
  // Saturates rather than overflows for absurd delays; those re-arm forever.
  const TimePoint t = now();
  const TimePoint due = delay < TimePoint::max() - t ? t + delay : TimePoint::max();
  auto* timer = new QTimer(context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, cancelled, due, task = std::make_shared<Task>(std::move(task))] {
                     if (cancelled->load()) return;
                     const TimePoint at = bootNow();
                     if (at < due) {
                       timer->start(timerInterval(due - at));
                       return;
                     }
                     timer->deleteLater();
                     const auto keep = task;
                     (*keep)();
                   });
  timer->start(timerInterval(delay));
  return TaskHandle(std::move(cancelled), stopper(shared_, timer));
}

TaskHandle QtMainLoop::repeat(Duration interval, Duration tolerance, Task task) {
  if (!open()) return TaskHandle();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto* timer = new QTimer(context_);
  timer->setTimerType(tolerance > Duration::zero() ? Qt::CoarseTimer : Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [cancelled, task = std::make_shared<Task>(std::move(task))] {
                     if (cancelled->load()) return;
                     // Held, so that the task survives cancelling itself.
                     const auto keep = task;
                     (*keep)();
                   });
  timer->start(timerInterval(interval));
  return TaskHandle(std::move(cancelled), stopper(shared_, timer));
}

TaskHandle QtMainLoop::watchReadable(int fd, Task onReadable) {
  if (fd < 0 || !open()) return TaskHandle();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, context_);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [cancelled, task = std::make_shared<Task>(std::move(onReadable))] {
                     if (cancelled->load()) return;
                     const auto keep = task;
                     (*keep)();
                   });
  return TaskHandle(std::move(cancelled), stopper(shared_, notifier));
}

}  // namespace nimbra::qt

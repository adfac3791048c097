#pragma once

// Driving Qt's event loop from a test, and a pipe to watch.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "platform/Time.h"

namespace nimbra::qt_testing {

using namespace std::chrono_literals;

// Far beyond any wait a test expects: reaching it means work never came.
// Tests assert order and counts, never how long something took, so a loaded
// machine makes them slower, not wrong.
constexpr Duration kWatchdog = 10s;

inline TimePoint bootClock() {
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return TimePoint(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

// Runs Qt's event loop until `done` holds or `limit` has passed on the boot
// clock; returns whether `done` held. The loop is a real QEventLoop, so
// deferred deletions happen as in the program.
inline bool spinUntil(const std::function<bool()>& done, Duration limit = kWatchdog) {
  if (done()) return true;
  const TimePoint deadline = bootClock() + limit;
  QEventLoop loop;
  QTimer check;
  check.setInterval(1ms);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || bootClock() >= deadline) loop.quit();
  });
  check.start();
  loop.exec();
  return done();
}

// Runs Qt's event loop for `d`: long enough for work that should not come to
// show up if it wrongly did.
inline void spinFor(Duration d) {
  const TimePoint until = bootClock() + d;
  spinUntil([&] { return bootClock() >= until; }, d + kWatchdog);
}

// Counts how often Qt woke for a readable descriptor, whoever watches it: a
// watch that is disabled in name only still costs these wake-ups.
class DescriptorWakeUps : public QObject {
 public:
  DescriptorWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
  int count() const { return count_; }
  void reset() { count_ = 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::SockAct) ++count_;
    return QObject::eventFilter(watched, event);
  }

 private:
  int count_ = 0;
};

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int readEnd() const { return fds_[0]; }
  void write(const std::string& bytes) {
    EXPECT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What is waiting, without blocking; `eof` tells whether the writer is gone.
  std::string drain(bool* eof = nullptr) {
    std::string out;
    char buf[64];
    ssize_t n = 0;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    if (eof) *eof = n == 0;
    return out;
  }
  void closeRead() { closeEnd(fds_[0]); }
  void closeWrite() { closeEnd(fds_[1]); }

 private:
  static void closeEnd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fds_[2] = {-1, -1};
};

}  // namespace nimbra::qt_testing

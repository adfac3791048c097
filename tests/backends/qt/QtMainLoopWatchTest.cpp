// Descriptor watches: the way a display connection drives the program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "backends/qt/QtLoopSupport.h"
#include "backends/qt/QtMainLoop.h"

namespace nimbra::qt {
namespace {

using namespace std::chrono_literals;
using qt_testing::Pipe;
using qt_testing::spinFor;
using qt_testing::spinUntil;
using testing::ElementsAre;

TEST(QtMainLoopWatchTest, RunsWhileReadableAndGoesQuietOnceRead) {
  QtMainLoop loop;
  Pipe pipe;
  std::string received;
  int calls = 0;
  TaskHandle watch = loop.watchReadable(pipe.readEnd(), [&] {
    ++calls;
    received += pipe.drain();
  });
  ASSERT_TRUE(watch.active());
  EXPECT_FALSE(loop.watchReadable(-1, [] {}).active());

  spinFor(5ms);
  EXPECT_EQ(calls, 0) << "nothing written yet";
  pipe.write("ab");
  ASSERT_TRUE(spinUntil([&] { return received == "ab"; }));
  spinFor(5ms);
  EXPECT_EQ(calls, 1) << "quiet again once read";

  std::thread writer([&] { pipe.write("c"); });
  ASSERT_TRUE(spinUntil([&] { return received == "abc"; }));
  writer.join();
  EXPECT_EQ(calls, 2);
}

// A watch whose descriptor still has data must stop at the cancel, whoever
// cancels it: otherwise the loop would wake for it on every turn.
TEST(QtMainLoopWatchTest, CancelStopsAReadableWatchAtOnce) {
  enum class Canceller { itsOwnTask, anotherTask, anotherThread };
  for (Canceller who : {Canceller::itsOwnTask, Canceller::anotherTask, Canceller::anotherThread}) {
    SCOPED_TRACE(static_cast<int>(who));
    QtMainLoop loop;
    Pipe pipe;
    pipe.write("never read");
    std::atomic<int> calls{0};
    std::atomic<bool> cancelled{false};
    TaskHandle watch;
    watch = loop.watchReadable(pipe.readEnd(), [&] {
      ++calls;
      if (who != Canceller::itsOwnTask) return;
      watch.cancel();
      cancelled = true;
    });
    ASSERT_TRUE(spinUntil([&] { return calls.load() > 0; }));

    std::thread thread;
    if (who == Canceller::anotherTask) {
      loop.post([&] {
        watch.cancel();
        cancelled = true;
      });
    } else if (who == Canceller::anotherThread) {
      thread = std::thread([&] {
        watch.cancel();
        cancelled = true;
      });
    }
    ASSERT_TRUE(spinUntil([&] { return cancelled.load(); }));
    if (thread.joinable()) thread.join();
    const int callsAtCancel = calls.load();
    // A cancel from another thread reaches the notifier on a later turn.
    if (who == Canceller::anotherThread) spinFor(5ms);
    qt_testing::DescriptorWakeUps wakeUps;
    spinFor(20ms);
    EXPECT_EQ(calls.load(), callsAtCancel) << "no call after the cancel, though data remains";
    EXPECT_EQ(wakeUps.count(), 0) << "the loop no longer wakes for the descriptor";
    EXPECT_EQ(pipe.drain(), "never read");
  }
}

// The display connection's pattern: the watch reads what arrived and hands
// each event to its handler; a post drains what was read ahead before the
// watch was set up; a lost connection stays readable, so its watch ends
// itself from inside.
class EventSource {
 public:
  EventSource(MainLoop& loop, Pipe& pipe, std::vector<char>& dispatched)
      : pipe_(pipe), dispatched_(dispatched) {
    readAhead_ = pipe_.drain();
    watch_ = loop.watchReadable(pipe_.readEnd(), [this] { dispatchPending(); });
    loop.post([this] { dispatchPending(); });
  }
  int wakeUps() const { return wakeUps_; }
  bool lost() const { return lost_; }

 private:
  void dispatchPending() {
    ++wakeUps_;
    bool eof = false;
    const std::string events = std::exchange(readAhead_, {}) + pipe_.drain(&eof);
    dispatched_.insert(dispatched_.end(), events.begin(), events.end());
    if (!eof) return;
    lost_ = true;
    watch_.cancel();
  }

  Pipe& pipe_;
  std::vector<char>& dispatched_;
  std::string readAhead_;
  TaskHandle watch_;
  int wakeUps_ = 0;
  bool lost_ = false;
};

TEST(QtMainLoopWatchTest, ADescriptorWatchDrivesEventDispatch) {
  QtMainLoop loop;
  Pipe pipe;
  pipe.write("ab");
  std::vector<char> dispatched;
  EventSource source(loop, pipe, dispatched);
  EXPECT_TRUE(dispatched.empty()) << "nothing is dispatched inside the set-up";
  ASSERT_TRUE(spinUntil([&] { return dispatched.size() == 2; }));

  std::thread server([&] {
    for (char c : std::string("cdef")) pipe.write(std::string(1, c));
    pipe.closeWrite();
  });
  ASSERT_TRUE(spinUntil([&] { return source.lost(); }));
  server.join();
  EXPECT_THAT(dispatched, ElementsAre('a', 'b', 'c', 'd', 'e', 'f'));

  const int wakeUps = source.wakeUps();
  spinFor(20ms);
  EXPECT_EQ(source.wakeUps(), wakeUps) << "a lost connection does not keep waking the loop";
}

}  // namespace
}  // namespace nimbra::qt

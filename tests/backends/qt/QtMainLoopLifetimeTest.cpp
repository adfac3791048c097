// The loop around the application's lifetime: this program makes its own
// applications, one after another, instead of holding one for the whole run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <memory>
#include <thread>

#include "backends/qt/QtLoopSupport.h"
#include "backends/qt/QtMainLoop.h"

namespace nimbra::qt {
namespace {

using namespace std::chrono_literals;

// Runs before any QCoreApplication exists. post must release its task at once, shown by the use
// count falling back to 1, and every scheduling call must return an inactive handle.
TEST(QtMainLoopLifetimeTest, WithoutAnApplicationNothingIsQueued) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  QtMainLoop loop;
  auto owned = std::make_shared<int>(0);
  loop.post([owned] {});
  EXPECT_EQ(owned.use_count(), 1) << "dropped at once";
  EXPECT_FALSE(loop.schedule(0ms, [] {}).active());
  EXPECT_FALSE(loop.schedule(1ms, [] {}).active());
  EXPECT_FALSE(loop.repeat(1ms, 0ms, [] {}).active());
  EXPECT_FALSE(loop.watchReadable(0, [] {}).active());
}

TEST(QtMainLoopLifetimeTest, PostsAfterTheApplicationIsGoneAreDropped) {
  int argc = 1;
  char name[] = "lifetime";
  char* argv[] = {name, nullptr};
  // The application is held on the heap so it can be destroyed partway through the test while the
  // loop lives on.
  auto app = std::make_unique<QCoreApplication>(argc, argv);
  QtMainLoop loop;
  bool ran = false;
  loop.post([&] { ran = true; });
  ASSERT_TRUE(qt_testing::spinUntil([&] { return ran; }));

  app.reset();
  auto owned = std::make_shared<int>(0);
  // Posting from another thread and from this one both drop the task once the application is gone,
  // so the shared count returns to 1.
  std::thread late([&] { loop.post([owned] {}); });
  late.join();
  loop.post([owned] {});
  EXPECT_EQ(owned.use_count(), 1) << "nothing waits for a loop that will not run";
  EXPECT_FALSE(loop.schedule(1ms, [] {}).active());
}

}  // namespace
}  // namespace nimbra::qt

/*
 * Tests NimbraUpdateManager against a simulated updater and main loop. A configuration that fails
 * its check leaves the updater untouched. A valid one starts it once, clears the stored feed and
 * registers one observer. Availability reports, from any thread, reach the manager's property only
 * on a later turn of the loop. A counting loop shows that a report still queued when the manager
 * goes does nothing. Checks go through only after a successful start, and only while the updater
 * itself says it can check, even before that word has reached the property.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "backends/sim/SimMainLoop.h"
#include "backends/sim/SimServices.h"
#include "updates/NimbraUpdateManager.h"

namespace nimbra {
namespace {

// A key text the configuration check accepts, as the start test below relies on.
constexpr const char* kKey32 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

UpdateExpectations expectations() {
  return {"live", "com.brisval.nimbra", "updates.brisval.example",
          "https://updates.brisval.example/updates/nimbra/live/appcast.xml"};
}

// Channel, identifier and feed match expectations(), so the check passes.
BuildInfo validInfo() {
  return {"live", "https://updates.brisval.example/updates/nimbra/live/appcast.xml", kKey32,
          "com.brisval.nimbra", "1.2.3"};
}

class UpdateManagerTest : public testing::Test {
 protected:
  // Every manager is built over the fixture's single updater and loop, so updater_'s counters
  // cover everything a test did.
  std::unique_ptr<NimbraUpdateManager> make(const BuildInfo& info = validInfo()) {
    return std::make_unique<NimbraUpdateManager>(updater_, loop_, info, expectations());
  }

  sim::SimMainLoop loop_;
  sim::SimUpdater updater_;
};

TEST_F(UpdateManagerTest, AnInvalidConfigurationNeverStartsTheUpdater) {
  BuildInfo info = validInfo();
  // A key text the check rejects, as publicKeyInvalid confirms. The channel is still reported
  // after the failure.
  info.feedPublicKey = "AAAA";
  auto manager = make(info);
  EXPECT_FALSE(manager->configurationIsValid());
  EXPECT_EQ(manager->configurationResult(), UpdateConfigurationResult::publicKeyInvalid);
  EXPECT_EQ(manager->updateChannel(), "live");

  // Each path that could reach the updater is tried; every counter must stay at zero afterwards.
  manager->startIfConfigured();
  updater_.setCanCheck(true);
  loop_.runPending();
  manager->checkForUpdates();

  EXPECT_EQ(updater_.starts(), 0);
  EXPECT_EQ(updater_.observers(), 0u);
  EXPECT_FALSE(manager->canCheckForUpdates());
  EXPECT_EQ(updater_.checks(), 0);
}

TEST_F(UpdateManagerTest, StartsOnceClearsTheStoredFeedAndObservesOnce) {
  auto manager = make();
  EXPECT_TRUE(manager->configurationIsValid());
  manager->startIfConfigured();
  // The second start is ignored: starts, feed clears and observers each stay at one.
  manager->startIfConfigured();
  EXPECT_TRUE(manager->isStarted());
  EXPECT_EQ(updater_.starts(), 1);
  EXPECT_EQ(updater_.feedClears(), 1);
  EXPECT_EQ(updater_.observers(), 1u);
}

TEST_F(UpdateManagerTest, AvailabilityReachesThePropertyOnTheMainLoopIncludingTheFirstReport) {
  updater_.setCanCheck(true);
  auto manager = make();
  int changes = 0;
  auto connection = manager->changed.connect([&] { ++changes; });

  manager->startIfConfigured();  // the updater reports "true" at once...
  EXPECT_FALSE(manager->canCheckForUpdates()) << "...but the property is written on a later turn";
  loop_.runPending();
  EXPECT_TRUE(manager->canCheckForUpdates());
  EXPECT_EQ(changes, 1);

  // Each change of availability gives one more change signal once the loop runs.
  updater_.setCanCheck(false);  // a check is running
  loop_.runPending();
  EXPECT_FALSE(manager->canCheckForUpdates());
  EXPECT_EQ(changes, 2);
}

TEST_F(UpdateManagerTest, ReportsFromAnotherThreadAreForwardedToTheMainLoop) {
  auto manager = make();
  manager->startIfConfigured();
  loop_.runPending();
  // join makes sure the report was made before the checks. The property still changes only when
  // the main loop runs the forwarded task.
  std::thread reporter([&] { updater_.setCanCheck(true); });
  reporter.join();
  EXPECT_FALSE(manager->canCheckForUpdates());
  loop_.runPending();
  EXPECT_TRUE(manager->canCheckForUpdates());
}

// Counts what is posted, so a test can see a task waiting for a dead owner.
class CountingLoop final : public MainLoop {
 public:
  explicit CountingLoop(MainLoop& inner) : inner_(inner) {}
  TimePoint now() const override { return inner_.now(); }
  // Only post is counted. Scheduled, repeating and descriptor-watching work goes straight to the
  // inner loop.
  void post(Task task) override {
    ++posts;
    inner_.post(std::move(task));
  }
  TaskHandle schedule(Duration delay, Task task) override {
    return inner_.schedule(delay, std::move(task));
  }
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override {
    return inner_.repeat(interval, tolerance, std::move(task));
  }
  TaskHandle watchReadable(int fd, Task onReadable) override {
    return inner_.watchReadable(fd, std::move(onReadable));
  }
  // Atomic because reports may be posted from another thread, as the threading test shows.
  std::atomic<int> posts{0};

 private:
  MainLoop& inner_;
};

TEST_F(UpdateManagerTest, AReportPendingWhenTheManagerGoesDoesNothing) {
  CountingLoop loop(loop_);
  auto manager = std::make_unique<NimbraUpdateManager>(updater_, loop, validInfo(), expectations());
  manager->startIfConfigured();
  // Starting posts exactly one task, the first availability report.
  EXPECT_EQ(loop.posts, 1) << "the initial report waits on the main loop";
  manager.reset();
  EXPECT_EQ(updater_.observers(), 0u) << "the observation ends with the manager";
  loop_.runPending();  // runs that task with the manager gone (sanitizers watch)
  updater_.setCanCheck(true);
  EXPECT_EQ(loop.posts, 1) << "no report is forwarded after the manager went";
}

TEST_F(UpdateManagerTest, ChecksOnlyWhenStartedAndTheUpdaterSaysSo) {
  auto manager = make();
  updater_.setCanCheck(true);
  manager->checkForUpdates();  // not started yet
  EXPECT_EQ(updater_.checks(), 0);

  manager->startIfConfigured();
  loop_.runPending();
  manager->checkForUpdates();
  EXPECT_EQ(updater_.checks(), 1);

  updater_.setCanCheck(false);  // asked before the report reached the main loop
  manager->checkForUpdates();
  EXPECT_EQ(updater_.checks(), 1);
}

TEST_F(UpdateManagerTest, AnUpdaterThatCannotStartIsNotRetriedAndNeverChecks) {
  // The failed start is counted once and not attempted again, and none of the steps after a
  // successful start happen.
  updater_.setStartable(false);
  updater_.setCanCheck(true);
  auto manager = make();
  manager->startIfConfigured();
  manager->startIfConfigured();
  loop_.runPending();
  manager->checkForUpdates();
  EXPECT_EQ(updater_.starts(), 1);
  EXPECT_FALSE(manager->isStarted());
  EXPECT_EQ(updater_.feedClears(), 0);
  EXPECT_EQ(updater_.observers(), 0u);
  EXPECT_FALSE(manager->canCheckForUpdates());
  EXPECT_EQ(updater_.checks(), 0);
}

// A default BuildInfo and an empty version both give the fallback version; a set version is used
// as it is.
TEST(AboutVersionTest, TheBuildsVersionOrTheFallback) {
  BuildInfo info;
  EXPECT_EQ(aboutVersion(info), "0.5.10");
  info.shortVersion = "";
  EXPECT_EQ(aboutVersion(info), "0.5.10");
  info.shortVersion = "2.0.1";
  EXPECT_EQ(aboutVersion(info), "2.0.1");
}

}  // namespace
}  // namespace nimbra

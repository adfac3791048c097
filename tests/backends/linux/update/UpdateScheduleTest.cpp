/*
 * Tests UpdateSchedule against an in-memory settings store. noteLaunch counts launches and asks
 * from the second launch until permission is answered. automaticCheckDue allows one check per day,
 * and only after permission is given. skip and isSkipped keep a skipped version and older ones
 * quiet. Stored values of the wrong kind are read as absent.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "backends/linux/update/UpdateSchedule.h"
#include "backends/memory/MemorySettingsStore.h"

namespace nimbra::linux_update {
namespace {

using namespace std::chrono_literals;
using Clock = UpdateSchedule::Clock;

// A fixed instant; only the differences from it matter.
const Clock::time_point kNoon = Clock::time_point(std::chrono::seconds(1'800'000'000));

TEST(UpdateScheduleTest, AsksOnTheSecondLaunchAndUntilAnswered) {
  MemorySettingsStore store;
  {
    // The first schedule is destroyed at the end of this block, so the next one reads the launch
    // count from the store.
    UpdateSchedule first(store);
    EXPECT_FALSE(first.noteLaunch()) << "not on the first launch";
  }
  UpdateSchedule schedule(store);
  EXPECT_TRUE(schedule.noteLaunch()) << "the second launch asks";
  // Asking again on the same object shows the answer, not the count, decides whether to ask.
  EXPECT_TRUE(schedule.noteLaunch()) << "a launch that ended unanswered asks again";
  schedule.answerPermission(false);
  EXPECT_FALSE(schedule.noteLaunch()) << "answered: never again";
  EXPECT_EQ(schedule.automaticChecksAllowed(), false);

  MemorySettingsStore odd;
  // Stores text where a count and a yes-or-no answer are expected.
  odd.set(UpdateSchedule::kLaunchCountKey, std::string("many"));
  odd.set(UpdateSchedule::kAutomaticChecksKey, std::string("yes"));
  UpdateSchedule fromOdd(odd);
  EXPECT_FALSE(fromOdd.noteLaunch()) << "a count of another kind starts again at one";
  EXPECT_FALSE(fromOdd.automaticChecksAllowed().has_value())
      << "an answer of another kind is no answer";
}

TEST(UpdateScheduleTest, ChecksAtMostOnceADayAndOnlyWhenAllowed) {
  MemorySettingsStore store;
  UpdateSchedule schedule(store);
  EXPECT_FALSE(schedule.automaticCheckDue(kNoon)) << "never asked";
  schedule.answerPermission(false);
  EXPECT_FALSE(schedule.automaticCheckDue(kNoon)) << "refused";
  schedule.answerPermission(true);
  EXPECT_TRUE(schedule.automaticCheckDue(kNoon)) << "allowed, never checked";

  schedule.noteChecked(kNoon);
  // 23h59m after a check is not due, and exactly 24 hours after it is.
  EXPECT_FALSE(schedule.automaticCheckDue(kNoon + 23h + 59min));
  EXPECT_TRUE(schedule.automaticCheckDue(kNoon + 24h));
  // A time earlier than the last check counts as due.
  EXPECT_TRUE(schedule.automaticCheckDue(kNoon - 1h))
      << "a clock set back does not stop checks for good";
  // A new schedule on the same store reads the saved time of the last check.
  UpdateSchedule afterRestart(store);
  EXPECT_FALSE(afterRestart.automaticCheckDue(kNoon + 1h))
      << "a restart does not start the day again";
}

TEST(UpdateScheduleTest, ASkippedVersionAndOlderOnesStayQuiet) {
  MemorySettingsStore store;
  UpdateSchedule schedule(store);
  EXPECT_FALSE(schedule.isSkipped(*Version::parse("0.5.11")));
  schedule.skip(*Version::parse("0.5.11"));
  EXPECT_EQ(store.textValue(UpdateSchedule::kSkippedVersionKey), "0.5.11");
  EXPECT_TRUE(schedule.isSkipped(*Version::parse("0.5.11")));
  // A version older than the skipped one counts as skipped too.
  EXPECT_TRUE(schedule.isSkipped(*Version::parse("0.5.10")));
  EXPECT_FALSE(schedule.isSkipped(*Version::parse("0.5.12"))) << "a newer release is offered again";

  // Overwrites the stored version with text that does not parse as a version.
  store.set(UpdateSchedule::kSkippedVersionKey, std::string("soon"));
  EXPECT_FALSE(schedule.isSkipped(*Version::parse("0.5.11")))
      << "a stored text that is no version skips nothing";
}

}  // namespace
}  // namespace nimbra::linux_update

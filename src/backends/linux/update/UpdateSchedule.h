#pragma once

#include <chrono>
#include <optional>

#include "platform/SettingsStore.h"
#include "backends/linux/update/Version.h"

namespace nimbra::linux_update {

// When the updater checks by itself, kept in the program's settings store:
// - it asks once whether it may, on the second launch (the first launch is
//   the user's first look at the program, not the moment for questions);
//   the answer is kept and the question never comes again;
// - once allowed, it checks at most once a day (by the wall clock, so a
//   restart does not start the day again; a clock set back makes it due);
// - a version the user skipped is not offered again by automatic checks.
// No password, token or address is stored here. Main thread only.
class UpdateSchedule {
 public:
  using Clock = std::chrono::system_clock;

  static constexpr const char* kLaunchCountKey = "updateLaunchCount";
  static constexpr const char* kAutomaticChecksKey = "updateAutomaticChecks";
  static constexpr const char* kLastCheckKey = "updateLastCheck";
  static constexpr const char* kSkippedVersionKey = "updateSkippedVersion";

  explicit UpdateSchedule(SettingsStore& store) : store_(store) {}

  // Counts this launch. True when the permission question is due now.
  bool noteLaunch();
  void answerPermission(bool allow);
  // The user's answer; none while never answered.
  std::optional<bool> automaticChecksAllowed() const;

  bool automaticCheckDue(Clock::time_point now) const;
  void noteChecked(Clock::time_point now);

  void skip(const Version& version);
  // Whether automatic checks keep quiet about `version`: it is the skipped
  // version or older.
  bool isSkipped(const Version& version) const;

 private:
  SettingsStore& store_;
};

}  // namespace nimbra::linux_update

/*
 * Keeps the updater's scheduling state in a SettingsStore under four keys: the launch count, the
 * permission answer, the last check time and the skipped version. Each method reads or writes the
 * store directly and keeps no copy, so the state lasts as long as the store keeps it. The last
 * check is kept as seconds since the clock's epoch, stored as a double.
 */
#include "backends/linux/update/UpdateSchedule.h"

namespace nimbra::linux_update {

namespace {

constexpr std::chrono::hours kCheckInterval{24};
constexpr double kLaunchCountCap = 1000;  // enough to know "second or later"

double seconds(UpdateSchedule::Clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

bool UpdateSchedule::noteLaunch() {
  const double count = store_.numberValue(kLaunchCountKey).value_or(0);
  // A missing count gives 1, a count of 1 gives 2, and 999 gives 1000. A value of 1000 stays at
  // 1000. Negative or NaN values fail the test and become 1000, which still counts as "second or
  // later".
  const double now = count >= 0 && count < kLaunchCountCap ? count + 1 : kLaunchCountCap;
  store_.set(kLaunchCountKey, now);
  // On the second launch with no stored answer this is true. It stays true on every later launch
  // until answerPermission stores either answer.
  return now >= 2 && !automaticChecksAllowed();
}

void UpdateSchedule::answerPermission(bool allow) { store_.set(kAutomaticChecksKey, allow); }

std::optional<bool> UpdateSchedule::automaticChecksAllowed() const {
  return store_.boolValue(kAutomaticChecksKey);
}

bool UpdateSchedule::automaticCheckDue(Clock::time_point now) const {
  if (!automaticChecksAllowed().value_or(false)) return false;
  const auto last = store_.numberValue(kLastCheckKey);
  if (!last) return true;
  const double elapsed = seconds(now) - *last;
  // A negative elapsed time means the clock was set back, and that makes a check due. With last =
  // 1000, a check is due from now = 87400 onward.
  return elapsed < 0 || elapsed >= std::chrono::duration<double>(kCheckInterval).count();
}

void UpdateSchedule::noteChecked(Clock::time_point now) { store_.set(kLastCheckKey, seconds(now)); }

void UpdateSchedule::skip(const Version& version) {
  store_.set(kSkippedVersionKey, version.text());
}

bool UpdateSchedule::isSkipped(const Version& version) const {
  const auto text = store_.textValue(kSkippedVersionKey);
  const auto skipped = text ? Version::parse(*text) : std::nullopt;
  // Stored text that does not parse skips nothing. Comparing with <= keeps automatic checks quiet
  // about older versions too, not only the skipped one.
  return skipped && version <= *skipped;
}

}  // namespace nimbra::linux_update

#pragma once

#include <chrono>
#include <cstdint>

namespace nimbra {

// The program's clock: monotonic, counts the time the machine is suspended and
// ignores changes of the wall clock. Integer nanoseconds keep the timing edges
// (0.075 s, 0.14 s, 0.55 s, 2.5 s) exact.
struct MonotonicClock {
  using rep = std::int64_t;
  using period = std::nano;
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<MonotonicClock, duration>;
  static constexpr bool is_steady = true;
};

using Duration = std::chrono::nanoseconds;
using TimePoint = MonotonicClock::time_point;

// "The distant past": a century before the clock's origin, far enough for any
// throttle and close enough that `now - distantPast` cannot overflow.
inline constexpr TimePoint kDistantPast{std::chrono::hours(-24 * 365 * 100)};

// Seconds as a double, for rules stated in seconds.
constexpr Duration seconds(double s) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace nimbra

#include "backends/linux/PollMainLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace nimbra::linux_backend {
namespace {

using namespace std::chrono_literals;

constexpr Duration kMinRepeat = 1ms;
// Far enough for any real delay, near enough that `now + delay` cannot
// overflow.
constexpr Duration kLongestDelay = std::chrono::hours(24 * 365 * 100);
// Without a wake-up descriptor a post from another thread is noticed on the
// next turn at the latest; this bounds how long a turn may wait.
constexpr Duration kNoWakeFdTurn = 50ms;
// Cancelled timers stay queued until due; once the queue has grown this much
// since the last sweep they are dropped, so a deadline that is rescheduled
// often does not pile up entries for its whole delay.
constexpr std::size_t kMinSweep = 64;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

timespec toTimespec(Duration d) {
  const auto ns = d.count();
  return timespec{static_cast<time_t>(ns / kNanosPerSecond),
                  static_cast<long>(ns % kNanosPerSecond)};
}

void drain(int fd) {
  std::uint64_t count = 0;
  // Both descriptors are non-blocking; a failed read just means nothing was
  // pending.
  [[maybe_unused]] const auto ignored = ::read(fd, &count, sizeof count);
}

bool isCancelled(const std::shared_ptr<std::atomic<bool>>& flag) { return flag && flag->load(); }

}  // namespace

PollMainLoop::PollMainLoop()
    : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      timerFd_(::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK)),
      sweepAt_(kMinSweep) {}

PollMainLoop::~PollMainLoop() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
  if (timerFd_ >= 0) ::close(timerFd_);
}

TimePoint PollMainLoop::now() const {
  timespec ts{};
  // CLOCK_BOOTTIME exists on every kernel this program runs on; the fallback
  // keeps now() total.
  if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0) ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return TimePoint(Duration(static_cast<std::int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec));
}

void PollMainLoop::wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto ignored = ::write(wakeFd_, &one, sizeof one);
}

void PollMainLoop::post(Task task) {
  Posted posted{now(), 0, std::move(task)};
  {
    std::lock_guard lock(inboxMutex_);
    // Checked under the lock so a post racing quit() is either queued before
    // the stop or dropped, never queued after it.
    if (stopped_.load()) return;
    posted.seq = seq_++;
    inbox_.push_back(std::move(posted));
  }
  wake();
}

TaskHandle PollMainLoop::add(TimePoint due, Duration interval, Task task) {
  if (stopped()) return TaskHandle();
  if (queue_.size() >= sweepAt_) {
    std::erase_if(queue_, [](const auto& kv) { return isCancelled(kv.second.cancelled); });
    sweepAt_ = std::max(kMinSweep, 2 * queue_.size());
  }
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  queue_.emplace(Key{due, seq_++},
                 Timer{std::make_shared<Task>(std::move(task)), cancelled, interval});
  return TaskHandle(std::move(cancelled));
}

TaskHandle PollMainLoop::schedule(Duration delay, Task task) {
  return add(now() + std::clamp(delay, Duration::zero(), kLongestDelay), Duration::zero(),
             std::move(task));
}

TaskHandle PollMainLoop::repeat(Duration interval, Duration /*tolerance*/, Task task) {
  interval = std::clamp(interval, kMinRepeat, kLongestDelay);
  return add(now() + interval, interval, std::move(task));
}

TaskHandle PollMainLoop::watchReadable(int fd, Task onReadable) {
  if (fd < 0 || stopped()) return TaskHandle();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  watches_.push_back(std::make_shared<Watch>(Watch{fd, std::move(onReadable), cancelled}));
  return TaskHandle(std::move(cancelled));
}

void PollMainLoop::quit() {
  {
    std::lock_guard lock(inboxMutex_);
    stopped_.store(true);
  }
  wake();
}

void PollMainLoop::run() {
  if (running_) return;
  running_ = true;
  while (!stopped()) turn(std::nullopt);
  running_ = false;
}

void PollMainLoop::runFor(Duration d) {
  if (running_) return;
  running_ = true;
  const TimePoint until = now() + std::clamp(d, Duration::zero(), kLongestDelay);
  do {
    turn(until);
  } while (!stopped() && now() < until);
  running_ = false;
}

void PollMainLoop::takeInbox() {
  std::vector<Posted> posted;
  {
    std::lock_guard lock(inboxMutex_);
    posted.swap(inbox_);
  }
  for (auto& p : posted) {
    queue_.emplace(Key{p.at, p.seq},
                   Timer{std::make_shared<Task>(std::move(p.task)), nullptr, Duration::zero()});
  }
}

std::optional<TimePoint> PollMainLoop::nextDue() {
  while (!queue_.empty() && isCancelled(queue_.begin()->second.cancelled)) {
    queue_.erase(queue_.begin());
  }
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

void PollMainLoop::turn(std::optional<TimePoint> until) {
  takeInbox();
  std::erase_if(watches_, [](const auto& w) { return w->cancelled->load(); });
  std::optional<TimePoint> wake = nextDue();
  if (until && (!wake || *until < *wake)) wake = until;
  waitAndDispatchWatches(wake);
  takeInbox();
  runDue();
}

void PollMainLoop::armTimer(std::optional<TimePoint> at) {
  if (timerFd_ < 0 || at == armedAt_) return;
  itimerspec spec{};
  // A zero value disarms, so an armed time never rounds down to it.
  if (at) spec.it_value = toTimespec(std::max(at->time_since_epoch(), Duration(1)));
  if (::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0) armedAt_ = at;
}

void PollMainLoop::waitAndDispatchWatches(std::optional<TimePoint> wakeAt) {
  // Tasks may add or cancel watches while this turn dispatches; the turn
  // works on its own list and the Watch objects outlive any cancellation.
  const std::vector<std::shared_ptr<Watch>> polled = watches_;
  std::vector<pollfd> fds;
  fds.reserve(polled.size() + 2);
  // poll(2) skips negative descriptors, so a missing one needs no special case.
  fds.push_back(pollfd{wakeFd_, POLLIN, 0});
  fds.push_back(pollfd{timerFd_, POLLIN, 0});
  for (const auto& w : polled) fds.push_back(pollfd{w->fd, POLLIN, 0});

  const TimePoint t = now();
  std::optional<Duration> timeout;  // none: until something happens
  if (wakeAt && *wakeAt <= t) {
    timeout = Duration::zero();
  } else {
    armTimer(wakeAt);
    // Without the timer descriptor the wait is measured on the monotonic
    // clock and runs late by however long the machine slept.
    if (wakeAt && timerFd_ < 0) timeout = *wakeAt - t;
  }
  if (wakeFd_ < 0) timeout = std::min(timeout.value_or(kNoWakeFdTurn), kNoWakeFdTurn);

  timespec ts{};
  if (timeout) ts = toTimespec(*timeout);
  const int ready = ::ppoll(fds.data(), fds.size(), timeout ? &ts : nullptr, nullptr);
  // EINTR (or any other failure) ends the turn; the caller runs what is due
  // and the next turn polls again.
  if (ready <= 0) return;

  if (fds[0].revents != 0) drain(wakeFd_);
  if (fds[1].revents != 0) {
    drain(timerFd_);
    armedAt_.reset();
  }
  for (std::size_t i = 0; i < polled.size(); ++i) {
    const short revents = fds[i + 2].revents;
    if (revents == 0) continue;
    const auto& w = polled[i];
    if ((revents & POLLNVAL) != 0) {
      // Closed while watched: it would report POLLNVAL on every turn.
      w->cancelled->store(true);
      continue;
    }
    if (stopped()) return;
    if (!w->cancelled->load()) w->task();
  }
}

void PollMainLoop::runDue() {
  const TimePoint t = now();
  // Everything due now is taken out first, so work queued by these tasks
  // waits for the next turn and a task that keeps re-posting itself cannot
  // starve the descriptors.
  std::vector<Timer> batch;
  while (!queue_.empty() && queue_.begin()->first.first <= t) {
    auto node = queue_.extract(queue_.begin());
    Timer& timer = node.mapped();
    if (isCancelled(timer.cancelled)) continue;
    if (timer.interval > Duration::zero()) {
      // A timer that fell behind (a busy loop, a suspended machine) fires
      // once, then keeps its rhythm from now on.
      TimePoint next = node.key().first + timer.interval;
      if (next <= t) next = t + timer.interval;
      queue_.emplace(Key{next, seq_++}, timer);
    }
    batch.push_back(std::move(timer));
  }
  for (const auto& timer : batch) {
    if (stopped()) return;
    if (!isCancelled(timer.cancelled)) (*timer.task)();
  }
}

}  // namespace nimbra::linux_backend

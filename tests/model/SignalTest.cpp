/*
 * Checks Signal<Args...> and its Connection handle. connect() returns a Connection that keeps the
 * slot subscribed only while the handle lives, emit() calls live slots in the order they were
 * connected, and size() counts them. Most tests cover teardown during an emission: a slot may
 * disconnect a later slot, destroy an observer or destroy the signal itself, and no slot that was
 * removed may then be called. A slot connected during an emission first runs on the next one, and
 * a Connection that outlives its signal can still be reset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Signal.h"

namespace nimbra {
namespace {

TEST(Signal, CallsSlotsInConnectionOrderWithTheArguments) {
  Signal<std::string, int> signal;
  std::vector<std::string> calls;
  // The returned Connection must be kept, or the slot is disconnected at once; the slots receive
  // the emitted values as const references.
  auto first = signal.connect(
      [&](const std::string& s, const int& n) { calls.push_back("1:" + s + std::to_string(n)); });
  auto second = signal.connect(
      [&](const std::string& s, const int& n) { calls.push_back("2:" + s + std::to_string(n)); });
  signal.emit("x", 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"1:x7", "2:x7"}));
  EXPECT_EQ(signal.size(), 2u);
}

TEST(Signal, DestroyingOrResettingTheConnectionDisconnects) {
  Signal<> signal;
  int calls = 0;
  {
    // Leaving the block destroys the Connection, so only the first emit reaches this slot.
    auto scoped = signal.connect([&] { ++calls; });
    signal.emit();
  }
  signal.emit();
  EXPECT_EQ(calls, 1);

  auto reset = signal.connect([&] { ++calls; });
  reset.reset();
  EXPECT_FALSE(reset.connected());
  signal.emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(signal.size(), 0u);
}

TEST(Signal, MovedConnectionKeepsTheSubscription) {
  Signal<> signal;
  int calls = 0;
  // A default-constructed Connection holds no slot. Moving a live Connection into it carries the
  // subscription over, so destroying the moved-from temporary does not disconnect anything.
  Connection kept;
  {
    auto temporary = signal.connect([&] { ++calls; });
    kept = std::move(temporary);
  }
  signal.emit();
  EXPECT_EQ(calls, 1);
  kept = Connection();  // assigning over a connection disconnects it
  signal.emit();
  EXPECT_EQ(calls, 1);
}

// The first slot resets both its own connection and the second one while the emission runs. The
// second slot must be skipped in that same emission and neither slot may run in the next, which
// leaves size() at 0.
TEST(Signal, SlotDisconnectedByAnEarlierSlotIsNotCalledInTheSameEmission) {
  Signal<> signal;
  std::vector<int> calls;
  std::optional<Connection> self;
  std::optional<Connection> later;
  self = signal.connect([&] {
    calls.push_back(1);
    self.reset();  // destroys this slot's own connection while it runs
    later.reset();
  });
  later = signal.connect([&] { calls.push_back(2); });
  signal.emit();
  signal.emit();
  EXPECT_EQ(calls, (std::vector<int>{1}));
  EXPECT_EQ(signal.size(), 0u);
}

// An observer that disconnects when destroyed, as views and controllers do.
struct Observer {
  // The slot captures this, so it must be disconnected before the Observer's memory is freed; the
  // member Connection does that when the Observer is destroyed.
  explicit Observer(Signal<>& signal, std::vector<int>& seen)
      : connection(signal.connect([this, &seen] { seen.push_back(value); })) {}
  int value = 42;
  Connection connection;
};

// closer is connected before the observer, so it runs first and destroys the observer. The
// observer's Connection then disconnects its slot before emit reaches it.
TEST(Signal, ObserverDestroyedByAnEarlierSlotIsNeverCalledAfterwards) {
  Signal<> signal;
  std::vector<int> seen;
  std::unique_ptr<Observer> observer;
  auto closer = signal.connect([&] { observer.reset(); });
  observer = std::make_unique<Observer>(signal, seen);
  signal.emit();  // under AddressSanitizer a call into the gone observer would abort here
  EXPECT_TRUE(seen.empty());
}

// The destroyer runs first and frees the signal in the middle of emit. emit must then stop without
// touching the freed slot list, so the later slot never runs.
TEST(Signal, SlotMayDestroyTheSignalItself) {
  auto signal = std::make_unique<Signal<>>();
  int laterCalls = 0;
  auto destroyer = signal->connect([&] { signal.reset(); });
  auto later = signal->connect([&] { ++laterCalls; });
  signal->emit();
  EXPECT_EQ(signal, nullptr);
  EXPECT_EQ(laterCalls, 0);
  later.reset();  // the connection outlives the signal and still disconnects safely
}

// The inner connect happens inside emit, and the new slot is not part of that emission, so added
// stays 0 until the second emit.
TEST(Signal, SlotConnectedDuringEmissionRunsFromTheNextEmission) {
  Signal<> signal;
  int added = 0;
  std::vector<Connection> connections;
  connections.push_back(
      signal.connect([&] { connections.push_back(signal.connect([&] { ++added; })); }));
  signal.emit();
  EXPECT_EQ(added, 0);
  signal.emit();
  EXPECT_EQ(added, 1);
}

// Once the signal is gone, connected() still reports true; reset() must then disconnect without
// reaching into the destroyed signal.
TEST(Signal, ConnectionOutlivingItsSignalDisconnectsSafely) {
  Connection connection;
  {
    Signal<int> signal;
    connection = signal.connect([](const int&) {});
  }
  EXPECT_TRUE(connection.connected());
  connection.reset();  // must not touch the destroyed signal
  EXPECT_FALSE(connection.connected());
}

}  // namespace
}  // namespace nimbra

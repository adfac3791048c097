#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace nimbra {

// Keeps a subscription alive; disconnects when destroyed or reset.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      reset();
      disconnect_ = std::exchange(other.disconnect_, {});
    }
    return *this;
  }
  ~Connection() { reset(); }

  void reset() {
    if (auto d = std::exchange(disconnect_, {})) d();
  }
  bool connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

// A small single-threaded signal: observers are called in connection order.
// A slot may disconnect itself or others while the signal is emitting; the
// signal may be destroyed before its connections.
template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(const Args&...)>;

  Signal() : slots_(std::make_shared<Slots>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  // Empties the table, so an emission in progress calls no further slots.
  ~Signal() { slots_->clear(); }

  [[nodiscard]] Connection connect(Slot slot) {
    const auto id = next_++;
    slots_->emplace(id, std::make_shared<Slot>(std::move(slot)));
    std::weak_ptr<Slots> weak = slots_;
    return Connection([weak, id] {
      if (auto s = weak.lock()) s->erase(id);
    });
  }

  void emit(const Args&... args) const {
    // Copy so that slots may connect or disconnect during the emission: a slot
    // connected now runs from the next emission; one disconnected by an
    // earlier slot is skipped, since its owner may be gone. The table is held
    // so that a slot may even destroy the signal.
    const std::shared_ptr<Slots> slots = slots_;
    std::vector<std::pair<unsigned long long, std::shared_ptr<Slot>>> snapshot(slots->begin(),
                                                                               slots->end());
    for (const auto& [id, slot] : snapshot) {
      if (slots->contains(id)) (*slot)(args...);
    }
  }

  std::size_t size() const { return slots_->size(); }

 private:
  using Slots = std::map<unsigned long long, std::shared_ptr<Slot>>;
  std::shared_ptr<Slots> slots_;
  unsigned long long next_ = 0;
};

}  // namespace nimbra

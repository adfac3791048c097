#pragma once

#include <memory>
#include <utility>

namespace nimbra {

// Lets late work reach its owner only while the owner exists. Timers,
// observers and posted tasks hold a guarded function instead of a bare
// pointer to the owner, so a callback that fires after the owner is gone does
// nothing. Declare it as the owner's LAST member: it ends first, before any
// other member's destructor could set off a callback.
class Liveness {
 public:
  Liveness() = default;
  ~Liveness() { end(); }
  Liveness(const Liveness&) = delete;
  Liveness& operator=(const Liveness&) = delete;

  // `f` wrapped so that it runs only while the owner lives. Copyable when
  // `f` is.
  template <typename F>
  auto guard(F f) const {
    return [alive = std::weak_ptr<const void>(token_), f = std::move(f)](auto&&... args) mutable {
      if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }
  // For callers that need to test it themselves.
  std::weak_ptr<const void> watch() const { return token_; }
  // From now on guarded work does nothing; destruction does this too.
  void end() { token_.reset(); }

 private:
  std::shared_ptr<const void> token_ = std::make_shared<int>(0);
};

}  // namespace nimbra

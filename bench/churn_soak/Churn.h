#pragma once

// Fifty windows of one client that never keep still: each step every window
// is moved, resized, retitled, minimised or shown again, raised or lowered,
// or closed and opened again, picked at random.

#include <xcb/xcb.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace nimbra::soak {

class Churn {
 public:
  // On the display `display`; no window shows until the first step.
  Churn(const std::string& display, std::size_t windows, std::uint32_t seed);
  ~Churn();
  Churn(const Churn&) = delete;
  Churn& operator=(const Churn&) = delete;

  bool connected() const { return !xcb_connection_has_error(c_); }
  // One change to every window, sent at once.
  void step();
  // The windows shown now, for locking one at random.
  std::vector<xcb_window_t> open() const;
  std::uint64_t changes() const { return changes_; }

 private:
  struct Slot {
    xcb_window_t window = 0;
    bool minimised = false;
  };
  void openWindow(Slot& slot);
  void change(Slot& slot);
  void retitle(xcb_window_t window);
  void minimise(Slot& slot);
  int pick(int low, int high);
  xcb_atom_t atom(const char* name);

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  std::vector<Slot> slots_;
  std::mt19937 random_;
  std::uint64_t changes_ = 0;
  xcb_atom_t netName_, utf8_, netPid_, changeState_;
};

}  // namespace nimbra::soak

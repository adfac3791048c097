#pragma once

// Times read off the X server's own clock, so that a benchmark measures what
// the server saw rather than when a process got round to looking.
//
// A property change on a private window comes back as a PropertyNotify that
// carries the server time at which the server handled it. Requests sent
// before it on the same connection (a move, a key press through XTest) were
// handled at that time or just before; a stamp asked for right after an
// event arrived dates that event to within one round trip.

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>

namespace nimbra::bench {

using EventHandler = std::function<void(const xcb_generic_event_t&)>;

// The next event on `c`, waiting at most `timeout`; null when none came.
// The caller frees it.
xcb_generic_event_t* nextEvent(xcb_connection_t* c, std::chrono::milliseconds timeout);

class ServerStamp {
 public:
  explicit ServerStamp(xcb_connection_t* c);
  ~ServerStamp();
  ServerStamp(const ServerStamp&) = delete;
  ServerStamp& operator=(const ServerStamp&) = delete;

  // Queues the stamp's request without flushing, behind what came before.
  void request();
  // Its server time, when `event` is the answer to a stamp.
  std::optional<xcb_timestamp_t> answer(const xcb_generic_event_t& event) const;
  // Requests a stamp and waits for it; other events go to `other`. None
  // when the server does not answer within a second.
  std::optional<xcb_timestamp_t> now(const EventHandler& other = {});

 private:
  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_atom_t property_;
};

}  // namespace nimbra::bench

/*
 * Gets server timestamps by appending zero bytes to a property on a private window and waiting for
 * the PropertyNotify that results. nextEvent is the bounded wait that now() loops on, and now()
 * hands every other event to the caller before freeing it. request and answer split the same
 * exchange, so a caller can queue a stamp behind its own requests and recognise the reply in its
 * own event loop.
 */
#include "ServerStamp.h"

#include <poll.h>

#include <cstdlib>

namespace nimbra::bench {

xcb_generic_event_t* nextEvent(xcb_connection_t* c, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto* event = xcb_poll_for_event(c)) return event;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Returns null on timeout or on a broken connection. The poll result is ignored because the
    // loop checks the queue again anyway.
    if (left.count() <= 0 || xcb_connection_has_error(c)) return nullptr;
    pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(left.count()));
  }
}

ServerStamp::ServerStamp(xcb_connection_t* c) : c_(c), window_(xcb_generate_id(c)) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  // A 1x1 input-only window placed off screen, selecting only property changes, so the stamp's
  // notify comes back on this connection.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root, -10, -10, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
  static constexpr char kName[] = "NIMBRA_BENCH_STAMP";
  auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  // If interning fails, WM_COMMAND is used as the property instead.
  property_ = reply ? reply->atom : xcb_atom_t{XCB_ATOM_WM_COMMAND};
  std::free(reply);
}

ServerStamp::~ServerStamp() {
  xcb_destroy_window(c_, window_);
  xcb_flush(c_);
}

void ServerStamp::request() {
  // Appending nothing changes nothing but is still announced, with its time.
  xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, property_, XCB_ATOM_STRING, 8, 0, nullptr);
}

std::optional<xcb_timestamp_t> ServerStamp::answer(const xcb_generic_event_t& event) const {
  // Masking with 0x7f clears the sent-by-SendEvent bit.
  if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return std::nullopt;
  const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
  if (notify.window != window_ || notify.atom != property_) return std::nullopt;
  return notify.time;
}

std::optional<xcb_timestamp_t> ServerStamp::now(const EventHandler& other) {
  request();
  xcb_flush(c_);
  // Each wait allows up to a second from the previous event, so a steady stream of other events
  // keeps the call waiting longer.
  while (auto* event = nextEvent(c_, std::chrono::milliseconds(1000))) {
    const auto time = answer(*event);
    if (!time && other) other(*event);
    std::free(event);
    if (time) return time;
  }
  return std::nullopt;
}

}  // namespace nimbra::bench

#pragma once

// The program's own XCB connection to the X server, shared by every X11
// service.
//
// Implements:
// - open() by display name (nullptr: $DISPLAY); failure is a readable text,
//   never a process exit. No Xlib, so no error handler can end the process:
//   errors of checked requests come back with their replies, errors of
//   unchecked ones arrive as events of type 0.
// - atom(): interned once and cached (thread-safe); internAtoms() sends every
//   request before awaiting the first reply.
// - awaitReply(): waits for one reply with a deadline, from any thread, so a
//   hung server blocks no caller for longer than it allows. A reply that
//   comes too late is discarded by XCB when it arrives.
// - onEvent(type): handlers by response type (the "sent" bit cleared);
//   extension events by their base event number plus their offset.
// - dispatchPending() drains both the socket (xcb_poll_for_event) and XCB's
//   queue (xcb_poll_for_queued_event): events read while some thread waited
//   for a reply sit in the queue without making the descriptor readable.
//   After every awaitReply() a drain is posted to the main loop, so none
//   stays there.
// - attach(loop): the descriptor is watched by the main loop.
// - onLost(): called once, on the main thread, when the connection breaks
//   (the server went away or sent garbage); the watch ends with it.
// - lastEventTime(): the latest server time seen in an event, for requests
//   that want a timestamp (activation).
//
// Not implemented:
// - Generic (XGE) events are dispatched as type 35 without their extension
//   and event type split out.
// - Reconnecting after a loss.
//
// Threads: raw(), atom(), internAtoms(), awaitReply() and lastEventTime() may
// be called from any thread (XCB locks its own state). Event handlers,
// onEvent(), dispatchPending(), attach() and onLost() belong to the main
// thread.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/Time.h"

namespace nimbra::x11 {

// XCB hands out replies and errors allocated with malloc.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// How long a read may wait for the server unless the caller says otherwise.
inline constexpr Duration kDefaultReplyTimeout = std::chrono::seconds(2);

// When a wait for the server gives up, on the steady clock.
using Deadline = std::chrono::steady_clock::time_point;
inline Deadline deadlineIn(Duration timeout) { return std::chrono::steady_clock::now() + timeout; }

enum class ReplyError {
  error,     // the server answered with an error (a window that is gone)
  timedOut,  // no answer before the deadline
  lost,      // the connection is broken
};

class X11Connection {
 public:
  using EventHandler = std::function<void(const xcb_generic_event_t&)>;

  // nullptr opens $DISPLAY.
  static std::expected<std::unique_ptr<X11Connection>, std::string> open(const char* displayName);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* raw() const { return conn_; }
  xcb_window_t root() const { return screen_->root; }
  const xcb_screen_t& screen() const { return *screen_; }
  bool isLost() const;

  // XCB_ATOM_NONE when the server did not answer.
  xcb_atom_t atom(std::string_view name);
  void internAtoms(std::initializer_list<std::string_view> names);

  // The reply to request `sequence`, or why there is none. A read of many
  // replies passes one deadline to every wait, so that a silent server holds
  // it for the time-out once, not once per reply.
  std::expected<XcbPtr<void>, ReplyError> awaitReply(std::uint64_t sequence, Deadline deadline);
  std::expected<XcbPtr<void>, ReplyError> awaitReply(std::uint64_t sequence,
                                                     Duration timeout = kDefaultReplyTimeout) {
    return awaitReply(sequence, deadlineIn(timeout));
  }
  template <typename Reply>
  std::expected<XcbPtr<Reply>, ReplyError> await(std::uint64_t sequence, Deadline deadline) {
    auto r = awaitReply(sequence, deadline);
    if (!r) return std::unexpected(r.error());
    return XcbPtr<Reply>(static_cast<Reply*>(r->release()));
  }
  template <typename Reply>
  std::expected<XcbPtr<Reply>, ReplyError> await(std::uint64_t sequence,
                                                 Duration timeout = kDefaultReplyTimeout) {
    return await<Reply>(sequence, deadlineIn(timeout));
  }

  // Adds `mask` to the events this connection takes from the root window
  // (services share the one selection). Main thread.
  void selectRootEvents(std::uint32_t mask);

  [[nodiscard]] Connection onEvent(std::uint8_t type, EventHandler handler);
  void dispatchPending();
  void attach(MainLoop& loop);
  void onLost(std::function<void()> callback);

  xcb_timestamp_t lastEventTime() const { return lastTime_.load(); }

 private:
  X11Connection(xcb_connection_t* conn, xcb_screen_t* screen);
  void dispatch(const xcb_generic_event_t& event);
  void noteTime(const xcb_generic_event_t& event);
  void postDrain();
  void checkLost();

  using Handlers = std::map<std::uint64_t, std::shared_ptr<EventHandler>>;

  xcb_connection_t* conn_;
  xcb_screen_t* screen_;

  std::mutex atomMutex_;
  std::map<std::string, xcb_atom_t, std::less<>> atoms_;

  std::shared_ptr<std::map<std::uint8_t, Handlers>> handlers_;
  std::uint64_t nextHandler_ = 0;
  std::uint32_t rootMask_ = 0;

  std::mutex loopMutex_;
  MainLoop* loop_ = nullptr;
  TaskHandle watch_;
  std::atomic<bool> drainPosted_{false};
  std::atomic<bool> lostReported_{false};
  std::function<void()> onLost_;
  std::atomic<xcb_timestamp_t> lastTime_{XCB_CURRENT_TIME};
  // Tasks posted to the loop hold this weakly: a connection destroyed before
  // they run is not touched.
  std::shared_ptr<X11Connection*> self_;
};

}  // namespace nimbra::x11

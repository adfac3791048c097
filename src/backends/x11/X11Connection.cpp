#include "backends/x11/X11Connection.h"

#include <poll.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/TaskLabel.h"

namespace nimbra::x11 {
namespace {

using namespace std::chrono_literals;

// A waiting reader sleeps at most this long before looking again: another
// thread may have read our reply off the socket, leaving it unreadable.
constexpr auto kReplySlice = 1ms;
// How long one turn of the loop handles events. A server busy with many
// changing windows sends events as fast as they are handled; without a
// limit one turn could go on for a second while a control request, a pass
// or the shortcut waits. The rest is handled on the next turn.
constexpr auto kDispatchBudget = 4ms;

std::string connectionErrorText(int code) {
  switch (code) {
    case XCB_CONN_ERROR:
      return "the connection failed (no X server at that display?)";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "an extension the connection needs is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "the display name could not be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    default:
      return "error " + std::to_string(code);
  }
}

xcb_screen_t* screenNumbered(xcb_connection_t* conn, int number) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
  for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
    if (i == number) return it.data;
  }
  return nullptr;
}

// The server time an event carries, for the kinds that carry one.
std::optional<xcb_timestamp_t> eventTime(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
      return reinterpret_cast<const xcb_key_press_event_t&>(event).time;
    case XCB_PROPERTY_NOTIFY:
      return reinterpret_cast<const xcb_property_notify_event_t&>(event).time;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::expected<std::unique_ptr<X11Connection>, std::string> X11Connection::open(
    const char* displayName) {
  int screenNumber = 0;
  xcb_connection_t* conn = xcb_connect(displayName, &screenNumber);
  if (const int code = xcb_connection_has_error(conn)) {
    xcb_disconnect(conn);
    const std::string name = displayName ? displayName : "$DISPLAY";
    return std::unexpected("cannot open X display " + name + ": " + connectionErrorText(code));
  }
  xcb_screen_t* screen = screenNumbered(conn, screenNumber);
  if (!screen) {
    xcb_disconnect(conn);
    return std::unexpected("the X display has no screen " + std::to_string(screenNumber));
  }
  return std::unique_ptr<X11Connection>(new X11Connection(conn, screen));
}

X11Connection::X11Connection(xcb_connection_t* conn, xcb_screen_t* screen)
    : conn_(conn),
      screen_(screen),
      handlers_(std::make_shared<std::map<std::uint8_t, Handlers>>()),
      self_(std::make_shared<X11Connection*>(this)) {}

X11Connection::~X11Connection() {
  watch_.cancel();
  self_.reset();
  xcb_disconnect(conn_);
}

bool X11Connection::isLost() const { return xcb_connection_has_error(conn_) != 0; }

xcb_atom_t X11Connection::atom(std::string_view name) {
  {
    std::lock_guard lock(atomMutex_);
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
  }
  internAtoms({name});
  std::lock_guard lock(atomMutex_);
  auto it = atoms_.find(name);
  return it == atoms_.end() ? xcb_atom_t{XCB_ATOM_NONE} : it->second;
}

void X11Connection::internAtoms(std::initializer_list<std::string_view> names) {
  std::vector<std::pair<std::string_view, xcb_intern_atom_cookie_t>> pending;
  {
    std::lock_guard lock(atomMutex_);
    for (auto name : names) {
      if (atoms_.contains(name)) continue;
      pending.emplace_back(
          name, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    }
  }
  const Deadline deadline = deadlineIn(kDefaultReplyTimeout);
  for (auto& [name, cookie] : pending) {
    auto reply = await<xcb_intern_atom_reply_t>(cookie.sequence, deadline);
    // A failed look-up is not cached, so a later call asks again.
    if (!reply) continue;
    std::lock_guard lock(atomMutex_);
    atoms_.emplace(std::string(name), (*reply)->atom);
  }
}

std::expected<XcbPtr<void>, ReplyError> X11Connection::awaitReply(std::uint64_t sequence,
                                                                  Deadline deadline) {
  xcb_flush(conn_);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply64(conn_, sequence, &reply, &error)) {
      postDrain();
      if (error) {
        std::free(error);
        std::free(reply);
        return std::unexpected(ReplyError::error);
      }
      if (reply) return XcbPtr<void>(reply);
      return std::unexpected(isLost() ? ReplyError::lost : ReplyError::error);
    }
    if (isLost()) {
      postDrain();
      return std::unexpected(ReplyError::lost);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      xcb_discard_reply64(conn_, sequence);
      postDrain();
      return std::unexpected(ReplyError::timedOut);
    }
    const auto slice = std::min<std::chrono::nanoseconds>(deadline - now, kReplySlice);
    const timespec wait{0, static_cast<long>(slice.count())};
    pollfd pfd{xcb_get_file_descriptor(conn_), POLLIN, 0};
    ::ppoll(&pfd, 1, &wait, nullptr);
  }
}

void X11Connection::selectRootEvents(std::uint32_t mask) {
  if ((rootMask_ | mask) == rootMask_) return;
  rootMask_ |= mask;
  xcb_change_window_attributes(conn_, root(), XCB_CW_EVENT_MASK, &rootMask_);
  xcb_flush(conn_);
}

Connection X11Connection::onEvent(std::uint8_t type, EventHandler handler) {
  const auto id = nextHandler_++;
  (*handlers_)[type].emplace(id, std::make_shared<EventHandler>(std::move(handler)));
  std::weak_ptr<std::map<std::uint8_t, Handlers>> weak = handlers_;
  return Connection([weak, type, id] {
    if (auto h = weak.lock()) (*h)[type].erase(id);
  });
}

void X11Connection::dispatchPending() {
  TaskLabel::name("X events");
  drainPosted_.store(false);
  std::weak_ptr<X11Connection*> alive = self_;
  // Without a loop to hand the rest to, everything is handled now.
  const bool attached = [&] {
    std::lock_guard lock(loopMutex_);
    return loop_ != nullptr;
  }();
  const auto end = std::chrono::steady_clock::now() + kDispatchBudget;
  for (;;) {
    XcbPtr<xcb_generic_event_t> event(xcb_poll_for_event(conn_));
    if (!event) event.reset(xcb_poll_for_queued_event(conn_));
    if (!event) break;
    dispatch(*event);
    // A handler may have ended the connection's owner.
    if (alive.expired()) return;
    if (attached && std::chrono::steady_clock::now() >= end) {
      postDrain();
      return;
    }
  }
  checkLost();
}

void X11Connection::dispatch(const xcb_generic_event_t& event) {
  noteTime(event);
  const std::uint8_t type = event.response_type & 0x7f;
  auto table = handlers_;
  auto it = table->find(type);
  if (it == table->end()) return;
  // A snapshot, so that handlers may connect or disconnect others.
  const Handlers snapshot = it->second;
  for (const auto& [id, handler] : snapshot) {
    if (it->second.contains(id)) (*handler)(event);
  }
}

void X11Connection::noteTime(const xcb_generic_event_t& event) {
  if (auto t = eventTime(event); t && *t != XCB_CURRENT_TIME) lastTime_.store(*t);
}

void X11Connection::attach(MainLoop& loop) {
  {
    std::lock_guard lock(loopMutex_);
    loop_ = &loop;
  }
  std::weak_ptr<X11Connection*> alive = self_;
  watch_ = loop.watchReadable(xcb_get_file_descriptor(conn_), [alive] {
    if (auto self = alive.lock()) (*self)->dispatchPending();
  });
  // Events may already wait in XCB's queue from replies read before.
  postDrain();
}

void X11Connection::onLost(std::function<void()> callback) { onLost_ = std::move(callback); }

void X11Connection::postDrain() {
  std::lock_guard lock(loopMutex_);
  if (!loop_ || drainPosted_.exchange(true)) return;
  std::weak_ptr<X11Connection*> alive = self_;
  loop_->post([alive] {
    if (auto self = alive.lock()) (*self)->dispatchPending();
  });
}

void X11Connection::checkLost() {
  if (!isLost() || lostReported_.exchange(true)) return;
  // A broken socket stays readable; watching it further would spin.
  watch_.cancel();
  if (onLost_) onLost_();
}

}  // namespace nimbra::x11

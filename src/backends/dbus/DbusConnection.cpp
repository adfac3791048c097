/*
 * Drives an sd-bus connection from the program's MainLoop. A readable watch on the bus descriptor
 * calls process, which dispatches a bounded burst of messages. afterWork then flushes output and
 * either posts another process on the next turn or arms a timer at the bus's own deadline. Every
 * method that touches the bus ends with afterWork, so queued messages and timeouts are never left
 * unscheduled. Loss is noticed in process or afterWork; it stops the watch and timer and is
 * reported once through onLost on a posted task. The shared alive_ flag keeps posted tasks from
 * reaching a destroyed Connection.
 */
#include "backends/dbus/DbusConnection.h"

#include <time.h>

#include <utility>

namespace nimbra::dbus {

namespace {

// Also used as the interface name in every daemon call below.
constexpr const char* kDaemon = "org.freedesktop.DBus";
constexpr const char* kDaemonPath = "/org/freedesktop/DBus";

// The callback sd-bus holds: shared so that a slot destroyed from inside its
// own callback does not pull the function away while it runs.
struct Cell : std::enable_shared_from_this<Cell> {
  // Its return value goes back to sd-bus unchanged.
  std::function<int(sd_bus_message*)> handler;
};

// Requires the Cell to be owned by a shared_ptr, which attach guarantees. The local copy keeps it
// alive even if the handler drops the last Slot reference.
int trampoline(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto cell = static_cast<Cell*>(userdata)->shared_from_this();
  return cell->handler(m);
}

// Same clock and unit as the absolute deadline sd_bus_get_timeout reports, so the two can be
// subtracted; for example 2 s and 500000000 ns give 2500000.
std::uint64_t monotonicMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// Negative durations clamp to 0 and sub-microsecond parts are truncated; a zero timeout lets
// sd-bus use its default.
std::uint64_t microseconds(Duration d) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  return us > 0 ? static_cast<std::uint64_t>(us) : 0;
}

// Prefers the name and message the bus sent; without them it falls back to the negative
// errno-style result r.
Error fromBusError(const sd_bus_error& e, std::string_view what, int r) {
  if (sd_bus_error_is_set(&e)) return Error{e.name, e.message != nullptr ? e.message : ""};
  return systemError(what, r);
}

// Quotes a value for a match rule (apostrophes cannot be escaped inside
// quotes: they close, escape and reopen).
std::string ruleValue(const std::string& value) {
  // For example it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Empty fields are left out, so a match with only sender a and member B gives
// type='signal',sender='a',member='B'.
std::string matchRule(const SignalMatch& match) {
  std::string rule = "type='signal'";
  const std::pair<const char*, const std::string*> fields[] = {
      {"sender", &match.sender}, {"path", &match.path}, {"interface", &match.interface},
      {"member", &match.member}, {"arg0", &match.arg0}};
  for (const auto& [key, value] : fields)
    if (!value->empty()) rule += std::string(",") + key + "=" + ruleValue(*value);
  return rule;
}

}  // namespace

// The destructor body unrefs every slot before the cells are freed, so sd-bus can no longer call a
// handler whose Cell is gone. Children are nested Slots that end with this one.
struct Slot::State {
  std::vector<sd_bus_slot*> slots;
  std::vector<std::shared_ptr<Cell>> cells;
  std::vector<Slot> children;
  ~State() {
    for (auto* s : slots) sd_bus_slot_unref(s);
  }
};


Connection::Connection(MainLoop& loop, sd_bus* bus) : loop_(loop), bus_(bus) {}

// The flag goes false first so that tasks already posted do nothing, and the watch and timer are
// cancelled before the bus is flushed and closed.
Connection::~Connection() {
  *alive_ = false;
  watch_.cancel();
  deadline_.cancel();
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

std::expected<std::unique_ptr<Connection>, Error> Connection::openSession(MainLoop& loop) {
  sd_bus* bus = nullptr;
  if (int r = sd_bus_open_user(&bus); r < 0) return std::unexpected(systemError("cannot reach the session bus", r));
  return start(loop, bus);
}

std::expected<std::unique_ptr<Connection>, Error> Connection::openAddress(MainLoop& loop,
                                                                         const std::string& address) {
  sd_bus* bus = nullptr;
  int r = sd_bus_new(&bus);
  if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
  if (r >= 0) r = sd_bus_start(bus);
  if (r < 0) {
    sd_bus_unref(bus);
    return std::unexpected(systemError("cannot reach the bus at " + address, r));
  }
  return start(loop, bus);
}

// Takes ownership of bus: on any failure below, the Connection's destructor closes it.
std::expected<std::unique_ptr<Connection>, Error> Connection::start(MainLoop& loop, sd_bus* bus) {
  std::unique_ptr<Connection> c(new Connection(loop, bus));
  // The connection ends by reporting, never by exiting the process.
  sd_bus_set_exit_on_disconnect(bus, 0);
  const char* unique = nullptr;
  // Waits for the daemon's Hello reply.
  if (int r = sd_bus_get_unique_name(bus, &unique); r < 0) {
    return std::unexpected(systemError("the bus did not greet us", r));
  }
  c->uniqueName_ = unique;
  const int fd = sd_bus_get_fd(bus);
  if (fd < 0) return std::unexpected(systemError("the bus has no descriptor", fd));
  // The raw pointer is safe only because the destructor cancels the watch.
  c->watch_ = loop.watchReadable(fd, [raw = c.get()] { raw->process(); });
  // Schedules anything the Hello exchange left queued.
  c->afterWork();
  return c;
}

// A loss that happened before a callback was set is reported as soon as one is given.
void Connection::onLost(std::function<void()> callback) {
  onLost_ = std::move(callback);
  if (lost_ && !lostReported_) markLost();
}

// Clearing the flag lets afterWork post another turn. The copy of alive_ outlives this object, so
// a handler that destroys the Connection is detected without touching its members.
void Connection::process() {
  if (lost_) return;
  processQueued_ = false;
  const auto alive = alive_;
  int r = 0;
  // Everything already read, but yield after a burst so that a chatty peer
  // cannot hold the loop.
  for (int i = 0; i < 64 && (r = sd_bus_process(bus_, nullptr)) > 0; ++i) {
    if (!*alive) return;
  }
  // A processing error or a closed bus both count as loss.
  if (r < 0 || sd_bus_is_open(bus_) <= 0) {
    markLost();
    return;
  }
  afterWork();
}

void Connection::afterWork() {
  if (lost_) return;
  // A failed flush counts as loss only when the bus has also closed.
  if (sd_bus_flush(bus_) < 0 && sd_bus_is_open(bus_) <= 0) {
    markLost();
    return;
  }
  std::uint64_t at = UINT64_MAX;
  if (sd_bus_get_timeout(bus_, &at) < 0) at = UINT64_MAX;
  if (at == 0) {
    // Messages are queued that no descriptor will announce (read while a
    // call waited): process them on the next turn.
    if (!processQueued_) {
      processQueued_ = true;
      loop_.post([weak = std::weak_ptr<bool>(alive_), this] {
        if (auto alive = weak.lock(); alive && *alive) process();
      });
    }
    return;
  }
  // UINT64_MAX means no deadline, so any pending timer is dropped.
  if (at == UINT64_MAX) {
    deadline_.cancel();
    deadlineAt_.reset();
    return;
  }
  // The same deadline already armed is not rescheduled.
  if (deadlineAt_ == at && deadline_.active()) return;
  const std::uint64_t now = monotonicMicroseconds();
  // A deadline already past gives zero delay; at 1500 and now 1000 the delay is 500 µs.
  const auto delay = std::chrono::microseconds(at > now ? at - now : 0);
  deadlineAt_ = at;
  deadline_ = loop_.schedule(delay, [this] {
    deadlineAt_.reset();
    process();
  });
}

// Idempotent. The report is posted rather than called, so the caller's stack unwinds first. When
// no callback is set yet, lostReported_ stays false so that onLost can report later.
void Connection::markLost() {
  if (!lost_) {
    lost_ = true;
    watch_.cancel();
    deadline_.cancel();
  }
  if (!onLost_ || lostReported_) return;
  lostReported_ = true;
  loop_.post([weak = std::weak_ptr<bool>(alive_), this] {
    if (auto alive = weak.lock(); alive && *alive && onLost_) onLost_();
  });
}

std::expected<void, Error> Connection::requestName(const std::string& name) {
  sd_bus_error e = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // Flags 4: fail rather than queue behind the owner.
  int r = sd_bus_call_method(bus_, kDaemon, kDaemonPath, kDaemon, "RequestName", &e, &reply, "su",
                             name.c_str(), 4u);
  std::uint32_t result = 0;
  if (r >= 0) r = sd_bus_message_read(reply, "u", &result);
  // The error is built before sd_bus_error_free releases the strings it copies from.
  auto error = r < 0 ? std::optional(fromBusError(e, "cannot request " + name, r)) : std::nullopt;
  sd_bus_error_free(&e);
  sd_bus_message_unref(reply);
  // The blocking call may have read messages that no descriptor will announce.
  afterWork();
  if (error) return std::unexpected(*error);
  // 1: now the owner; 4: already the owner.
  if (result != 1 && result != 4) {
    // Any other result, such as being queued or the name already having an owner, is refused.
    return std::unexpected(Error{"org.freedesktop.DBus.Error.AddressInUse", name + " is owned by another program"});
  }
  return {};
}

std::expected<void, Error> Connection::releaseName(const std::string& name) {
  // Only a failed call is an error; the daemon's result code is not read.
  auto reply = callAndWait(Target{kDaemon, kDaemonPath, kDaemon, "ReleaseName"}, Duration{0}, name);
  if (!reply) return std::unexpected(reply.error());
  return {};
}

// An empty interface is passed as null, which sd-bus accepts.
std::expected<Message, Error> Connection::newCall(const Target& target) {
  sd_bus_message* m = nullptr;
  const int r = sd_bus_message_new_method_call(bus_, &m, target.destination.c_str(), target.path.c_str(),
                                               target.interface.empty() ? nullptr : target.interface.c_str(),
                                               target.member.c_str());
  if (r < 0) return std::unexpected(systemError("cannot call " + target.member, r));
  return Message::adopt(m);
}

std::expected<Message, Error> Connection::newSignal(const std::string& path, const std::string& interface,
                                                    const std::string& member) {
  sd_bus_message* m = nullptr;
  const int r = sd_bus_message_new_signal(bus_, &m, path.c_str(), interface.c_str(), member.c_str());
  if (r < 0) return std::unexpected(systemError("cannot emit " + member, r));
  return Message::adopt(m);
}

// The registrar gets the trampoline and the raw Cell pointer, while the returned Slot owns both.
// On failure the Cell is freed here and no slot is kept.
std::expected<Slot, Error> Connection::attach(const Registrar& add, std::function<int(sd_bus_message*)> handler,
                                              std::string_view what) {
  auto state = std::make_shared<Slot::State>();
  auto cell = std::make_shared<Cell>();
  cell->handler = std::move(handler);
  sd_bus_slot* slot = nullptr;
  const int r = add(&slot, trampoline, cell.get());
  afterWork();
  if (r < 0) return std::unexpected(systemError(what, r));
  state->slots.push_back(slot);
  state->cells.push_back(std::move(cell));
  return Slot(std::move(state));
}

// Error replies reach onReply as unexpected, and returning 1 marks the reply as handled. The
// caller must keep the returned Slot, whose destruction unrefs the sd-bus slot.
std::expected<Slot, Error> Connection::send(const Message& m, ReplyHandler onReply, Duration timeout) {
  if (lost_) return std::unexpected(Error{"org.freedesktop.DBus.Error.Disconnected", "the bus is gone"});
  auto handler = [onReply = std::move(onReply)](sd_bus_message* reply) {
    Message message(reply);
    if (auto error = message.error()) {
      onReply(std::unexpected(*error));
    } else {
      onReply(std::move(message));
    }
    return 1;
  };
  const auto usec = microseconds(timeout);
  // The by-reference capture is used only during the attach call.
  return attach(
      [&](sd_bus_slot** slot, sd_bus_message_handler_t callback, void* userdata) {
        return sd_bus_call_async(bus_, slot, m.get(), callback, userdata, usec);
      },
      std::move(handler), "cannot send the call");
}

// Blocks until the reply or the timeout. The adopted reply is replaced by the error when the call
// failed.
std::expected<Message, Error> Connection::sendAndWait(const Message& m, Duration timeout) {
  if (lost_) return std::unexpected(Error{"org.freedesktop.DBus.Error.Disconnected", "the bus is gone"});
  sd_bus_error e = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call(bus_, m.get(), microseconds(timeout), &e, &reply);
  std::expected<Message, Error> result = Message::adopt(reply);
  if (r < 0) result = std::unexpected(fromBusError(e, "the call failed", r));
  sd_bus_error_free(&e);
  afterWork();
  return result;
}

// No reply is awaited or tracked.
std::expected<void, Error> Connection::sendPlain(const Message& m) {
  if (lost_) return std::unexpected(Error{"org.freedesktop.DBus.Error.Disconnected", "the bus is gone"});
  const int r = sd_bus_send(bus_, m.get(), nullptr);
  afterWork();
  if (r < 0) return std::unexpected(systemError("cannot send", r));
  return {};
}

// The match is added asynchronously. The rule is captured by reference, which holds only while
// attach runs.
std::expected<Slot, Error> Connection::subscribe(const SignalMatch& match, SignalHandler onSignal) {
  const auto rule = matchRule(match);
  return attach(
      [&](sd_bus_slot** slot, sd_bus_message_handler_t callback, void* userdata) {
        return sd_bus_add_match_async(bus_, slot, rule.c_str(), callback, nullptr, userdata);
      },
      [onSignal = std::move(onSignal)](sd_bus_message* m) {
        onSignal(Message(m));
        return 0;  // others may want the signal too
      },
      "cannot subscribe to " + rule);
}

std::expected<Slot, Error> Connection::watchNameOwner(const std::string& name, OwnerHandler onOwner) {
  // Both the signal and the first answer report through one place that
  // drops repeats; the daemon answers in order, so the last word is current.
  auto last = std::make_shared<std::optional<std::string>>();
  auto report = [last, onOwner = std::move(onOwner)](const std::string& owner) {
    if (*last == owner) return;
    *last = owner;
    onOwner(owner);
  };
  // The subscription comes before GetNameOwner so that a change between the two is not missed. The
  // arg0 filter is the name, and the third argument is the new owner, empty when the name is
  // released.
  auto changes = subscribe(SignalMatch{kDaemon, kDaemonPath, kDaemon, "NameOwnerChanged", name},
                           [report](const Message& m) {
                             auto args = m.read<std::string, std::string, std::string>();
                             if (args) report(std::get<2>(*args));
                           });
  if (!changes) return std::unexpected(changes.error());
  auto first = call(
      Target{kDaemon, kDaemonPath, kDaemon, "GetNameOwner"},
      [report](std::expected<Message, Error> reply) {
        if (!reply) {
          // Any failure of GetNameOwner, including a name with no owner, reports an empty owner.
          // Because last starts empty, that first report always gets through.
          report("");
          return;
        }
        auto owner = reply->readOne<std::string>();
        report(owner ? *owner : std::string());
      },
      Duration{0}, name);
  if (!first) return std::unexpected(first.error());
  // One slot that ends both registrations.
  auto both = std::make_shared<Slot::State>();
  both->children.push_back(std::move(*changes));
  both->children.push_back(std::move(*first));
  return Slot(std::move(both));
}

// Synchronous. When the pid cannot be read, the euid is not asked for.
std::expected<PeerCredentials, Error> Connection::credentialsOf(const std::string& uniqueName) {
  sd_bus_creds* creds = nullptr;
  const int r = sd_bus_get_name_creds(bus_, uniqueName.c_str(),
                                      SD_BUS_CREDS_PID | SD_BUS_CREDS_EUID | SD_BUS_CREDS_UNIQUE_NAME, &creds);
  afterWork();
  if (r < 0) return std::unexpected(systemError("cannot identify " + uniqueName, r));
  PeerCredentials peer;
  peer.uniqueName = uniqueName;
  int got = sd_bus_creds_get_pid(creds, &peer.pid);
  if (got >= 0) got = sd_bus_creds_get_euid(creds, &peer.uid);
  sd_bus_creds_unref(creds);
  if (got < 0) return std::unexpected(systemError("the bus does not say who " + uniqueName + " is", got));
  return peer;
}

}  // namespace nimbra::dbus

#pragma once

// A connection to a message bus (sd-bus), driven by the program's main loop:
// its descriptor is watched for input, sd-bus's own deadlines (call
// time-outs) are scheduled on the loop, and everything sent is flushed at
// once, so that nothing here ever polls or blocks except the calls that say
// they wait. Main thread only; a callback must not destroy its connection.
//
// A lost bus (the daemon gone, the socket closed) is reported once, on a
// later turn of the loop; pending calls then end with an error reply.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "backends/dbus/DbusMessage.h"
#include "platform/MainLoop.h"

namespace nimbra::dbus {

// Where a call goes.
struct Target {
  std::string destination;  // a well-known or unique name
  std::string path;
  std::string interface;
  std::string member;
};

// Which signals a subscription receives; an empty field matches anything.
// `arg0` matches the first argument when it is a string.
struct SignalMatch {
  std::string sender;
  std::string path;
  std::string interface;
  std::string member;
  std::string arg0;
};

// Who is at the other end of a connection, as the bus daemon knows it.
struct PeerCredentials {
  std::string uniqueName;
  uid_t uid = 0;
  pid_t pid = 0;
};

// A registration with the bus (an exported object, a subscription, a
// pending call): ends when destroyed. Safe to destroy from inside its own
// callback, and after its connection is gone.
class Slot {
 public:
  struct State;
  Slot() = default;
  explicit Slot(std::shared_ptr<State> state) : state_(std::move(state)) {}
  Slot(Slot&&) noexcept = default;
  Slot& operator=(Slot&&) noexcept = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  bool active() const { return state_ != nullptr; }
  void reset() { state_.reset(); }

 private:
  // Shared only so that the type may stay incomplete here.
  std::shared_ptr<State> state_;
};

using ReplyHandler = std::function<void(std::expected<Message, Error>)>;
using SignalHandler = std::function<void(const Message&)>;
// The owner's unique name, or empty when the name has no owner.
using OwnerHandler = std::function<void(const std::string& owner)>;

class Connection {
 public:
  // The user's session bus (DBUS_SESSION_BUS_ADDRESS, else the runtime
  // directory's bus socket).
  static std::expected<std::unique_ptr<Connection>, Error> openSession(MainLoop& loop);
  // The bus at `address` ("unix:path=..."), for tests and private buses.
  static std::expected<std::unique_ptr<Connection>, Error> openAddress(MainLoop& loop,
                                                                       const std::string& address);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& uniqueName() const { return uniqueName_; }
  bool connected() const { return !lost_; }
  // Called once, on a later turn of the loop, when the bus is lost. Set it
  // before the loop runs; a bus lost earlier is reported when it is set.
  void onLost(std::function<void()> callback);

  // Owns `name`, or fails when another connection owns it (no queueing, no
  // taking over). Waits for the daemon's answer.
  std::expected<void, Error> requestName(const std::string& name);
  std::expected<void, Error> releaseName(const std::string& name);

  // Calls a method; `onReply` runs on a later turn with the reply or the
  // error (a time-out, the peer gone, the bus lost). Dropping the slot
  // forgets the call and its handler never runs. A zero time-out is sd-bus's
  // default (25 s).
  template <class... A>
  std::expected<Slot, Error> call(const Target& target, ReplyHandler onReply, Duration timeout,
                                  const A&... args) {
    auto m = newCall(target);
    if (!m) return std::unexpected(m.error());
    if (auto written = appendArguments(m->get(), args...); !written) return std::unexpected(written.error());
    return send(*m, std::move(onReply), timeout);
  }
  // The same, waiting for the reply (start-up and tests; the loop's other
  // work waits too).
  template <class... A>
  std::expected<Message, Error> callAndWait(const Target& target, Duration timeout, const A&... args) {
    auto m = newCall(target);
    if (!m) return std::unexpected(m.error());
    if (auto written = appendArguments(m->get(), args...); !written) return std::unexpected(written.error());
    return sendAndWait(*m, timeout);
  }

  template <class... A>
  std::expected<void, Error> emitSignal(const std::string& path, const std::string& interface,
                                        const std::string& member, const A&... args) {
    auto m = newSignal(path, interface, member);
    if (!m) return std::unexpected(m.error());
    if (auto written = appendArguments(m->get(), args...); !written) return std::unexpected(written.error());
    return sendPlain(*m);
  }

  // Delivers the signals `match` selects for as long as the slot lives. The
  // daemon is told without waiting: signals sent before it installed the
  // rule are not seen.
  std::expected<Slot, Error> subscribe(const SignalMatch& match, SignalHandler onSignal);
  // Reports the owner of `name` now (on a later turn) and whenever it changes.
  std::expected<Slot, Error> watchNameOwner(const std::string& name, OwnerHandler onOwner);
  // The peer behind a unique name. Waits for the daemon's answer.
  std::expected<PeerCredentials, Error> credentialsOf(const std::string& uniqueName);

  // Sends a message built with sd-bus (a reply, an exported object's signal).
  std::expected<void, Error> sendPlain(const Message& m);

  sd_bus* raw() const { return bus_; }
  // Lets a holder of a call (an answer given later) find out whether its
  // connection still exists.
  std::weak_ptr<bool> aliveToken() const { return alive_; }
  // Registers with sd-bus what this class does not offer: `add` makes the
  // registration (sd_bus_add_object, sd_bus_add_match_async, ...) with the
  // callback and userdata given; `handler` then sees each message it
  // delivers, for as long as the slot lives.
  using Registrar = std::function<int(sd_bus_slot** slot, sd_bus_message_handler_t callback, void* userdata)>;
  std::expected<Slot, Error> attach(const Registrar& add, std::function<int(sd_bus_message*)> handler,
                                    std::string_view what);
  // Runs what the program's last use of raw() queued (messages read while
  // waiting, output to flush).
  void afterWork();

 private:
  Connection(MainLoop& loop, sd_bus* bus);
  static std::expected<std::unique_ptr<Connection>, Error> start(MainLoop& loop, sd_bus* bus);
  std::expected<Message, Error> newCall(const Target& target);
  std::expected<Message, Error> newSignal(const std::string& path, const std::string& interface,
                                          const std::string& member);
  std::expected<Slot, Error> send(const Message& m, ReplyHandler onReply, Duration timeout);
  std::expected<Message, Error> sendAndWait(const Message& m, Duration timeout);
  void process();
  void markLost();

  MainLoop& loop_;
  sd_bus* bus_ = nullptr;
  std::string uniqueName_;
  TaskHandle watch_;
  TaskHandle deadline_;
  std::optional<std::uint64_t> deadlineAt_;
  bool processQueued_ = false;
  bool lost_ = false;
  bool lostReported_ = false;
  std::function<void()> onLost_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbra::dbus

#pragma once

// An object of ours on the bus: one interface at one path, its methods
// dispatched by name, and the calls they answer now or later (a call kept
// for a later answer is how a peer waits for news without polling).

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/dbus/DbusConnection.h"

namespace nimbra::dbus {

// One incoming method call. Answer it once, now or later (it may be moved
// and kept); an answer after its connection is gone does nothing.
class MethodCall {
 public:
  MethodCall(Connection& connection, Message call);

  const Message& message() const { return call_; }
  // The caller's unique name (":1.42"), to accept only a known peer.
  std::string_view sender() const { return call_.sender(); }
  template <class... T>
  std::expected<std::tuple<T...>, Error> read() const {
    return call_.read<T...>();
  }
  bool answered() const { return answered_; }

  template <class... A>
  std::expected<void, Error> reply(const A&... args) {
    auto m = newReply();
    if (!m) return std::unexpected(m.error());
    if (auto written = appendArguments(m->get(), args...); !written) return std::unexpected(written.error());
    return send(*m);
  }
  std::expected<void, Error> fail(const std::string& name, const std::string& text);

 private:
  std::expected<Message, Error> newReply();
  std::expected<void, Error> send(const Message& m);

  Connection* connection_;
  std::weak_ptr<bool> alive_;
  Message call_;
  bool answered_ = false;
};

struct Method {
  std::string name;
  // The arguments' signature ("ss"); a call with other arguments is refused
  // with InvalidArgs before the handler sees it.
  std::string signature;
  std::function<void(MethodCall call)> handler;
};

// Exports `methods` of `interface` at `path` for as long as the slot lives.
// Calls of other members or interfaces there are refused by sd-bus
// (UnknownMethod).
std::expected<Slot, Error> exportObject(Connection& connection, const std::string& path,
                                        const std::string& interface, std::vector<Method> methods);

}  // namespace nimbra::dbus

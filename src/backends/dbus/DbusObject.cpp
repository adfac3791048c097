/*
 * Dispatches method calls arriving at one exported path and answers them. exportObject registers a
 * handler through Connection::attach; that handler picks a Method by member name, checks the
 * arguments' signature and hands a MethodCall to the Method's handler. Replies and errors both
 * pass through MethodCall::send. Each MethodCall keeps the connection's alive token, so an answer
 * given after the connection is destroyed is refused before the pointer is used.
 */
#include "backends/dbus/DbusObject.h"

#include <algorithm>

namespace nimbra::dbus {

MethodCall::MethodCall(Connection& connection, Message call)
    : connection_(&connection), alive_(connection.aliveToken()), call_(std::move(call)) {}

// The error reply is built from the kept call and then goes through send, so it counts as the
// call's one answer just as a reply does.
std::expected<void, Error> MethodCall::fail(const std::string& name, const std::string& text) {
  sd_bus_message* m = nullptr;
  const sd_bus_error e = SD_BUS_ERROR_MAKE_CONST(name.c_str(), text.c_str());
  if (const int r = sd_bus_message_new_method_error(call_.get(), &m, &e); r < 0) {
    return std::unexpected(systemError("cannot build the error reply", r));
  }
  return send(Message::adopt(m));
}

std::expected<Message, Error> MethodCall::newReply() {
  sd_bus_message* m = nullptr;
  if (const int r = sd_bus_message_new_method_return(call_.get(), &m); r < 0) {
    return std::unexpected(systemError("cannot build the reply", r));
  }
  return Message::adopt(m);
}

std::expected<void, Error> MethodCall::send(const Message& m) {
  // answered_ is set before the liveness check, so a call whose connection is gone still counts as
  // answered and a second attempt reports "answered already".
  if (answered_) return std::unexpected(Error{"org.freedesktop.DBus.Error.Failed", "the call was answered already"});
  answered_ = true;
  const auto alive = alive_.lock();
  if (!alive || !*alive) return std::unexpected(Error{"org.freedesktop.DBus.Error.Disconnected", "the bus is gone"});
  // A caller that asked for no reply gets none.
  if (sd_bus_message_get_expect_reply(call_.get()) == 0) return {};
  return connection_->sendPlain(m);
}

std::expected<Slot, Error> exportObject(Connection& connection, const std::string& path,
                                        const std::string& interface, std::vector<Method> methods) {
  // interface and methods are copied into the handler because it outlives this function. Returning
  // 0 leaves a message the handler does not handle to sd-bus; returning 1 means it was answered or
  // passed on.
  auto handler = [&connection, interface, methods = std::move(methods)](sd_bus_message* m) {
    if (sd_bus_message_is_method_call(m, interface.c_str(), nullptr) <= 0) return 0;
    const std::string_view member = sd_bus_message_get_member(m);
    const auto method = std::ranges::find_if(methods, [&](const Method& x) { return x.name == member; });
    if (method == methods.end()) return 0;
    MethodCall call(connection, Message(m));
    // The signature must match exactly. On a mismatch the caller gets InvalidArgs, e.g. "Open
    // takes (ss)", and any failure to send that error is ignored.
    if (sd_bus_message_has_signature(m, method->signature.c_str()) <= 0) {
      (void)call.fail("org.freedesktop.DBus.Error.InvalidArgs",
                      std::string(member) + " takes (" + method->signature + ")");
      return 1;
    }
    method->handler(std::move(call));
    return 1;
  };
  return connection.attach(
      [&](sd_bus_slot** slot, sd_bus_message_handler_t callback, void* userdata) {
        return sd_bus_add_object(connection.raw(), slot, path.c_str(), callback, userdata);
      },
      std::move(handler), "cannot export " + path);
}

}  // namespace nimbra::dbus

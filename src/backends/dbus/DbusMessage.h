#pragma once

// One D-Bus message (sd-bus), shared by reference, and the typed helpers that
// write arguments into it and read them back.
//
// Typed arguments: std::string / std::string_view / const char* ('s'),
// ObjectPath ('o'), bool ('b'), std::int32_t ('i'), std::uint32_t ('u'),
// std::int64_t ('x'), std::uint64_t ('t'), double ('d') and
// std::vector<std::string> ('as'). Anything richer is read or written
// through get() with sd-bus itself.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace nimbra::dbus {

// A D-Bus error: its name ("org.freedesktop.DBus.Error.ServiceUnknown") and
// the human text. Errors of our own side (a closed connection, a message
// sd-bus would not build) carry a name of the same kind.
struct Error {
  std::string name;
  std::string message;
  std::string describe() const;
};

// The error for a failed sd-bus call, `what` saying which.
Error systemError(std::string_view what, int negativeErrno);

struct ObjectPath {
  std::string value;
  bool operator==(const ObjectPath&) const = default;
};

namespace wire {
int append(sd_bus_message* m, std::string_view value);
int append(sd_bus_message* m, const std::string& value);
int append(sd_bus_message* m, const char* value);
int append(sd_bus_message* m, const ObjectPath& value);
int append(sd_bus_message* m, bool value);
int append(sd_bus_message* m, std::int32_t value);
int append(sd_bus_message* m, std::uint32_t value);
int append(sd_bus_message* m, std::int64_t value);
int append(sd_bus_message* m, std::uint64_t value);
int append(sd_bus_message* m, double value);
int append(sd_bus_message* m, const std::vector<std::string>& value);

int read(sd_bus_message* m, std::string& value);
int read(sd_bus_message* m, ObjectPath& value);
int read(sd_bus_message* m, bool& value);
int read(sd_bus_message* m, std::int32_t& value);
int read(sd_bus_message* m, std::uint32_t& value);
int read(sd_bus_message* m, std::int64_t& value);
int read(sd_bus_message* m, std::uint64_t& value);
int read(sd_bus_message* m, double& value);
int read(sd_bus_message* m, std::vector<std::string>& value);
}  // namespace wire

// Appends `args` in order; the first that sd-bus refuses ends it.
template <class... A>
std::expected<void, Error> appendArguments([[maybe_unused]] sd_bus_message* m, const A&... args) {
  int r = 0;
  ((r >= 0 ? (r = wire::append(m, args)) : r), ...);
  if (r < 0) return std::unexpected(systemError("cannot write the message's arguments", r));
  return {};
}

class Message {
 public:
  Message() = default;
  // Takes a reference of its own on `m`.
  explicit Message(sd_bus_message* m);
  // Takes over the reference the caller holds.
  static Message adopt(sd_bus_message* m);
  Message(const Message& other);
  Message& operator=(const Message& other);
  Message(Message&& other) noexcept;
  Message& operator=(Message&& other) noexcept;
  ~Message();

  sd_bus_message* get() const { return m_; }
  explicit operator bool() const { return m_ != nullptr; }

  std::string_view sender() const;
  std::string_view path() const;
  std::string_view interface() const;
  std::string_view member() const;
  std::string_view signature() const;
  // The error a reply carries, when it is an error reply.
  std::optional<Error> error() const;

  // The arguments from the first, as `T...`: a message whose arguments are
  // not exactly those types is an error (a reader never guesses).
  template <class... T>
  std::expected<std::tuple<T...>, Error> read() const {
    if (auto rewound = rewind(); !rewound) return std::unexpected(rewound.error());
    std::tuple<T...> values;
    int r = 1;
    std::apply([&](auto&... v) { ((r > 0 ? (r = readArgument(v)) : r), ...); }, values);
    if (r < 0) return std::unexpected(systemError("cannot read the message's arguments", r));
    if (r == 0 || !atEnd()) {
      return std::unexpected(Error{"org.freedesktop.DBus.Error.InvalidArgs",
                                   "the arguments are not (" + std::string(signature()) + ")"});
    }
    return values;
  }
  // The single argument of a message that has one.
  template <class T>
  std::expected<T, Error> readOne() const {
    auto values = read<T>();
    if (!values) return std::unexpected(values.error());
    return std::get<0>(std::move(*values));
  }

 private:
  std::expected<void, Error> rewind() const;
  bool atEnd() const;
  template <class T>
  int readArgument(T& value) const {
    return wire::read(m_, value);
  }

  sd_bus_message* m_ = nullptr;
};

}  // namespace nimbra::dbus

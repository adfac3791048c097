/*
 * Implements the message wrapper and the typed argument helpers over sd-bus. Each wire::append
 * writes one value with its D-Bus type code, and each wire::read takes one back. Both return
 * sd-bus's result unchanged, so appendArguments and Message::read can stop at the first negative
 * or zero. A Message holds exactly one sd-bus reference: the constructor and copies take a new
 * one, adopt and moves pass one along, and the destructor drops it. The header accessors turn a
 * null message or an absent field into an empty view rather than a null pointer.
 */
#include "backends/dbus/DbusMessage.h"

#include <cstdlib>
#include <cstring>

namespace nimbra::dbus {

// An error without text is described by its name alone; otherwise it reads as text then name, e.g.
// "no message (org.freedesktop.DBus.Error.Failed)".
std::string Error::describe() const {
  if (message.empty()) return name;
  return message + " (" + name + ")";
}

// Takes the errno in either sign, so -5 and 5 both look up strerror(5). Every error made here is
// named Failed, whatever the errno.
Error systemError(std::string_view what, int negativeErrno) {
  return Error{"org.freedesktop.DBus.Error.Failed",
               std::string(what) + ": " + std::strerror(negativeErrno < 0 ? -negativeErrno : negativeErrno)};
}

namespace wire {

// The view is copied into a std::string first, because sd-bus needs a NUL-terminated string and a
// view need not end in one.
int append(sd_bus_message* m, std::string_view value) { return append(m, std::string(value)); }
int append(sd_bus_message* m, const std::string& value) {
  return sd_bus_message_append_basic(m, 's', value.c_str());
}
int append(sd_bus_message* m, const char* value) { return sd_bus_message_append_basic(m, 's', value); }
int append(sd_bus_message* m, const ObjectPath& value) {
  return sd_bus_message_append_basic(m, 'o', value.value.c_str());
}
// A D-Bus boolean is passed to sd-bus as an int, not a C++ bool, so the value goes through a local
// int.
int append(sd_bus_message* m, bool value) {
  const int b = value ? 1 : 0;
  return sd_bus_message_append_basic(m, 'b', &b);
}
int append(sd_bus_message* m, std::int32_t value) { return sd_bus_message_append_basic(m, 'i', &value); }
int append(sd_bus_message* m, std::uint32_t value) { return sd_bus_message_append_basic(m, 'u', &value); }
int append(sd_bus_message* m, std::int64_t value) { return sd_bus_message_append_basic(m, 'x', &value); }
int append(sd_bus_message* m, std::uint64_t value) { return sd_bus_message_append_basic(m, 't', &value); }
int append(sd_bus_message* m, double value) { return sd_bus_message_append_basic(m, 'd', &value); }
// Writes an 'as' array by opening the container and appending strings until one fails. It closes
// the container only when every step succeeded; otherwise it returns the first negative result. An
// empty vector gives an empty array.
int append(sd_bus_message* m, const std::vector<std::string>& value) {
  int r = sd_bus_message_open_container(m, 'a', "s");
  for (auto it = value.begin(); r >= 0 && it != value.end(); ++it) r = append(m, *it);
  return r < 0 ? r : sd_bus_message_close_container(m);
}

namespace {
// The text pointer sd-bus gives points into the message, so it is copied. This happens only when a
// value was actually read (r > 0); at the end of a container r is 0 and `value` is left as it was.
int readText(sd_bus_message* m, char type, std::string& value) {
  const char* text = nullptr;
  const int r = sd_bus_message_read_basic(m, type, &text);
  if (r > 0) value = text;
  return r;
}
}  // namespace

int read(sd_bus_message* m, std::string& value) { return readText(m, 's', value); }
int read(sd_bus_message* m, ObjectPath& value) { return readText(m, 'o', value.value); }
// Read through an int for the same reason as append; any nonzero value becomes true.
int read(sd_bus_message* m, bool& value) {
  int b = 0;
  const int r = sd_bus_message_read_basic(m, 'b', &b);
  if (r > 0) value = b != 0;
  return r;
}
int read(sd_bus_message* m, std::int32_t& value) { return sd_bus_message_read_basic(m, 'i', &value); }
int read(sd_bus_message* m, std::uint32_t& value) { return sd_bus_message_read_basic(m, 'u', &value); }
int read(sd_bus_message* m, std::int64_t& value) { return sd_bus_message_read_basic(m, 'x', &value); }
int read(sd_bus_message* m, std::uint64_t& value) { return sd_bus_message_read_basic(m, 't', &value); }
int read(sd_bus_message* m, double& value) { return sd_bus_message_read_basic(m, 'd', &value); }
// sd_bus_message_read_strv hands back a NULL-terminated list that the caller owns, so each string
// is copied and freed, then the list itself is freed. A result of 0 leaves `value` untouched; a
// success replaces its old contents and returns 1.
int read(sd_bus_message* m, std::vector<std::string>& value) {
  char** list = nullptr;
  const int r = sd_bus_message_read_strv(m, &list);
  if (r <= 0) return r;
  value.clear();
  for (char** item = list; *item != nullptr; ++item) {
    value.emplace_back(*item);
    std::free(*item);
  }
  std::free(list);
  return 1;
}

}  // namespace wire

// Takes a reference of its own, so the caller still holds, and must drop, its own reference.
Message::Message(sd_bus_message* m) : m_(sd_bus_message_ref(m)) {}

// No reference is added: the caller's reference passes to the result. This suits messages sd-bus
// has just built with a count of one.
Message Message::adopt(sd_bus_message* m) {
  Message message;
  message.m_ = m;
  return message;
}

Message::Message(const Message& other) : m_(sd_bus_message_ref(other.m_)) {}

// Self-assignment is skipped, because the unref could otherwise free the message before the ref
// takes it back.
Message& Message::operator=(const Message& other) {
  if (this != &other) {
    sd_bus_message_unref(m_);
    m_ = sd_bus_message_ref(other.m_);
  }
  return *this;
}

// The source is left null, so its destructor drops nothing.
Message::Message(Message&& other) noexcept : m_(other.m_) { other.m_ = nullptr; }

Message& Message::operator=(Message&& other) noexcept {
  if (this != &other) {
    sd_bus_message_unref(m_);
    m_ = other.m_;
    other.m_ = nullptr;
  }
  return *this;
}

Message::~Message() { sd_bus_message_unref(m_); }

namespace {
// sd-bus gives null for a header field the message lacks; it becomes an empty view.
std::string_view orEmpty(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }
}  // namespace

std::string_view Message::sender() const { return orEmpty(m_ ? sd_bus_message_get_sender(m_) : nullptr); }
std::string_view Message::path() const { return orEmpty(m_ ? sd_bus_message_get_path(m_) : nullptr); }
std::string_view Message::interface() const {
  return orEmpty(m_ ? sd_bus_message_get_interface(m_) : nullptr);
}
std::string_view Message::member() const { return orEmpty(m_ ? sd_bus_message_get_member(m_) : nullptr); }
// The 1 asks for the signature of the whole body, whatever the read position, so an error text
// names every argument.
std::string_view Message::signature() const {
  return orEmpty(m_ ? sd_bus_message_get_signature(m_, 1) : nullptr);
}

// A null Message counts as an error, so a caller that checks only error() never takes an empty
// Message for a good reply.
std::optional<Error> Message::error() const {
  if (m_ == nullptr) return Error{"org.freedesktop.DBus.Error.Failed", "no message"};
  const sd_bus_error* e = sd_bus_message_get_error(m_);
  if (e == nullptr || !sd_bus_error_is_set(e)) return std::nullopt;
  return Error{std::string(orEmpty(e->name)), std::string(orEmpty(e->message))};
}

// The 1 rewinds to the body's first argument, so each read() starts from the beginning even after
// earlier reads.
std::expected<void, Error> Message::rewind() const {
  if (m_ == nullptr) return std::unexpected(Error{"org.freedesktop.DBus.Error.Failed", "no message"});
  if (sd_bus_message_rewind(m_, 1) < 0) {
    return std::unexpected(Error{"org.freedesktop.DBus.Error.Failed", "cannot rewind the message"});
  }
  return {};
}

// With 1, the check covers the whole body and not only the current container, so it is true only
// once every argument has been consumed.
bool Message::atEnd() const { return sd_bus_message_at_end(m_, 1) > 0; }

}  // namespace nimbra::dbus

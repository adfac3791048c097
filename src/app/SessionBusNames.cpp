/*
 * Asks the session bus whether a name has an owner, loading libsystemd at run time with dlopen and
 * dlsym instead of linking it. sdBus resolves the six entry points once and yields null unless all
 * of them were found. sessionBusHasName then opens the user bus and calls NameHasOwner on the bus
 * daemon. It reads the boolean reply and releases the reply, the error and the bus once the call
 * has been made.
 */
#include "app/SessionBusNames.h"

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace nimbra::app {

namespace {

// The few sd-bus entry points used, declared here so that building needs no
// D-Bus headers: the library is opened at run time (see the header).
struct SdBusError {
  // Laid out as sd-bus's sd_bus_error: a name, a message, and a flag saying whether they must be
  // freed.
  const char* name;
  const char* message;
  int needsFree;
};

using OpenUser = int (*)(void** bus);
using CallMethod = int (*)(void* bus, const char* destination, const char* path,
                           const char* interface, const char* member, SdBusError* error,
                           void** reply, const char* types, ...);
using ReadBasic = int (*)(void* message, char type, void* value);
using MessageUnref = void* (*)(void* message);
using BusUnref = void* (*)(void* bus);
using ErrorFree = void (*)(SdBusError* error);

struct SdBus {
  OpenUser openUser = nullptr;
  CallMethod callMethod = nullptr;
  ReadBasic readBasic = nullptr;
  MessageUnref messageUnref = nullptr;
  BusUnref busUnref = nullptr;
  ErrorFree errorFree = nullptr;

  // Any missing symbol makes the whole table unusable, so a partial library is treated like no
  // library.
  bool complete() const {
    return openUser && callMethod && readBasic && messageUnref && busUnref && errorFree;
  }
};

template <typename F>
F symbol(void* library, const char* name) {
  return reinterpret_cast<F>(::dlsym(library, name));
}

const SdBus* sdBus() {
  // The language runs this initialiser only once, even with concurrent callers; a failed load is
  // not retried later.
  static const SdBus loaded = [] {
    SdBus b;
    // The handle is never closed, so the resolved function pointers stay valid for the rest of the
    // process.
    void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return b;
    b.openUser = symbol<OpenUser>(library, "sd_bus_open_user");
    b.callMethod = symbol<CallMethod>(library, "sd_bus_call_method");
    b.readBasic = symbol<ReadBasic>(library, "sd_bus_message_read_basic");
    b.messageUnref = symbol<MessageUnref>(library, "sd_bus_message_unref");
    b.busUnref = symbol<BusUnref>(library, "sd_bus_flush_close_unref");
    b.errorFree = symbol<ErrorFree>(library, "sd_bus_error_free");
    return b;
  }();
  return loaded.complete() ? &loaded : nullptr;
}

}  // namespace

bool sessionBusHasName(std::string_view name) {
  const SdBus* sd = sdBus();
  if (sd == nullptr) return false;
  void* bus = nullptr;
  if (sd->openUser(&bus) < 0 || bus == nullptr) return false;
  // Zero-initialised, so errorFree has nothing to release when the call leaves it untouched.
  SdBusError error{nullptr, nullptr, 0};
  void* reply = nullptr;
  // A string_view need not end in NUL; the copy gives the variadic "s" argument a proper C string.
  const std::string owned(name);
  int hasOwner = 0;
  const int called = sd->callMethod(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                                    owned.c_str());
  // 'b' is read as a C int, whatever the wire's width.
  const bool answered = called >= 0 && reply != nullptr && sd->readBasic(reply, 'b', &hasOwner) > 0;
  if (reply != nullptr) sd->messageUnref(reply);
  sd->errorFree(&error);
  sd->busUnref(bus);
  // A failed call or unreadable reply counts as no owner, matching the header's "false when there
  // is no bus".
  return answered && hasOwner != 0;
}

}  // namespace nimbra::app

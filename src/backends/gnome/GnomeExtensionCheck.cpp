/*
 * Asks the shell's extension service about one extension over the session bus, turns the reply
 * into an ExtensionState, and turns that state into the message the user sees. queryExtension
 * calls GetExtensionInfo. readInfo picks the state and enabled entries out of the a{sv} reply, and
 * extensionState maps them to a state. enableExtension is a separate blocking call whose boolean
 * reply is its only result.
 */
#include "backends/gnome/GnomeExtensionCheck.h"

#include <cmath>

namespace nimbra::gnome {

namespace {

const dbus::Target kService{"org.gnome.Shell.Extensions", "/org/gnome/Shell/Extensions",
                            "org.gnome.Shell.Extensions", ""};
// The bus's usual time-out: a program started with the session meets a
// shell that is still busy starting, slower still on a loaded machine.
constexpr Duration kTimeout = std::chrono::seconds(25);

// Copies the shared target, so each call gets its own member name without changing kService.
dbus::Target method(const char* member) {
  auto t = kService;
  t.member = member;
  return t;
}

// The "state" and "enabled" entries of GetExtensionInfo's a{sv}; whether it
// held anything at all (an unknown extension's info is empty).
struct Info {
  bool found = false;
  std::optional<double> state;
  std::optional<bool> enabled;
};

// Walks the dictionary entry by entry, and any entry at all marks the extension as found, even if
// neither key is present. If a known key's variant holds another type, the key stays unset and its
// variant is skipped. If a variant cannot be skipped or an entry cannot be closed, reading stops
// and what was gathered so far is returned.
Info readInfo(sd_bus_message* m) {
  Info info;
  // A reply that is not an array of entries gives an empty Info, which extensionState reports as
  // notInstalled.
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return info;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    info.found = true;
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    if (sd_bus_message_read(m, "s", &key) < 0 || sd_bus_message_peek_type(m, &type, &contents) < 0) break;
    const std::string name = key;
    if (name == "state" && std::string(contents) == "d") {
      double value = 0;
      if (sd_bus_message_read(m, "v", "d", &value) >= 0) info.state = value;
    } else if (name == "enabled" && std::string(contents) == "b") {
      int value = 0;
      if (sd_bus_message_read(m, "v", "b", &value) >= 0) info.enabled = value != 0;
    } else if (sd_bus_message_skip(m, "v") < 0) {
      break;
    }
    if (sd_bus_message_exit_container(m) < 0) break;
  }
  return info;
}

}  // namespace

ExtensionState extensionState(bool found, std::optional<double> state, std::optional<bool> enabled) {
  // The state arrives as a double, so it is rounded before comparing: 98.7 rounds to 99 and counts
  // as uninstalled, as does an empty reply.
  if (!found || (state && std::lround(*state) == 99)) return ExtensionState::notInstalled;
  // With no state entry, s is 0, which matches none of the cases below, so only `enabled` then
  // decides between notLoaded and disabled.
  const long s = state ? std::lround(*state) : 0;
  if (s == 1 || s == 8) return ExtensionState::active;
  if (s == 3 || s == 4) return ExtensionState::failed;
  // Enabled but never loaded: installed after the shell started.
  if (enabled.value_or(false) || s == 6) return ExtensionState::notLoaded;
  return ExtensionState::disabled;
}

std::expected<ExtensionState, std::string> queryExtension(dbus::Connection& bus, const std::string& uuid) {
  auto reply = bus.callAndWait(method("GetExtensionInfo"), kTimeout, uuid);
  // A failed call, such as a missing service or a time-out, becomes the error text instead of a
  // state.
  if (!reply) return std::unexpected(reply.error().describe());
  const auto info = readInfo(reply->get());
  return extensionState(info.found, info.state, info.enabled);
}

bool enableExtension(dbus::Connection& bus, const std::string& uuid) {
  auto reply = bus.callAndWait(method("EnableExtension"), kTimeout, uuid);
  if (!reply) return false;
  // A reply that cannot be read as one boolean counts as not enabled.
  auto ok = reply->readOne<bool>();
  return ok && *ok;
}

std::string extensionAdvice(ExtensionState state, const std::string& uuid) {
  // Built once and spliced into each message that names the enable command.
  const std::string enable = "gnome-extensions enable " + uuid;
  switch (state) {
    case ExtensionState::active:
      return "";
    case ExtensionState::notInstalled:
      return "on GNOME, BRISVAL NIMBRA draws through its GNOME Shell extension, which is not installed. "
             "Reinstall the program's package, log out and in again, then run `" + enable + "`.";
    case ExtensionState::disabled:
      return "on GNOME, BRISVAL NIMBRA draws through its GNOME Shell extension, which is switched off. Run `" +
             enable + "` (or switch it on in Extensions), then start BRISVAL NIMBRA again.";
    case ExtensionState::notLoaded:
      return "the GNOME Shell extension of BRISVAL NIMBRA was installed after this session started; GNOME "
             "loads it at the next login. Log out and in again (`" + enable + "` if it is still off).";
    case ExtensionState::failed:
      return "GNOME Shell could not load the extension of BRISVAL NIMBRA (`gnome-extensions info " + uuid +
             "` says why); reinstall the program's package and log in again.";
  }
  // Reached only for a value outside the enumeration, since every named state returns inside the
  // switch.
  return "";
}

}  // namespace nimbra::gnome

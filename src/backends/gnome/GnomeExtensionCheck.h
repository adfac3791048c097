#pragma once

// Whether the program's GNOME Shell extension runs in this session, as the
// shell's extension service (org.gnome.Shell.Extensions) says, and what the
// user is told when it does not. The program cannot draw on GNOME without
// it, so it never fails silently: one message says what to do, and it may
// ask the shell to enable the extension itself.

#include <expected>
#include <optional>
#include <string>

#include "backends/dbus/DbusConnection.h"

namespace nimbra::gnome {

enum class ExtensionState {
  active,
  notInstalled,
  disabled,       // installed, switched off (or user extensions are off)
  notLoaded,      // installed after the session started: needs a new login
  failed,         // the shell could not load it (an error or another version)
};

// The extension service's numbers for an extension's state (GNOME 45–51):
// 1 active/enabled, 2 inactive/disabled, 3 error, 4 out of date,
// 5 downloading, 6 initialized, 7 deactivating, 8 activating, 99 uninstalled.
// `found` is whether the service knows the extension at all.
ExtensionState extensionState(bool found, std::optional<double> state, std::optional<bool> enabled);

// Asks the shell, waiting; none when the shell's extension service does not
// answer (not GNOME Shell, or too old a one).
std::expected<ExtensionState, std::string> queryExtension(dbus::Connection& bus, const std::string& uuid);

// Asks the shell to enable the extension; true when it says it did. On
// Wayland an extension installed during the session loads only after a
// new login.
bool enableExtension(dbus::Connection& bus, const std::string& uuid);

// The one message for the state, naming the command that fixes it.
std::string extensionAdvice(ExtensionState state, const std::string& uuid);

}  // namespace nimbra::gnome

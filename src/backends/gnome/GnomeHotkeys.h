#pragma once

// The system-wide shortcut in a GNOME session: the extension's keybinding
// (the shell grabs the key), whose presses the extension announces.
//
// Implements:
// - registerHotkey(): sets the extension's accelerator ("<Control><Alt>
//   <Super>f" for the modifiers asked); a combination without a modifier
//   fails with kHotkeyUnsupported. One shortcut at a time: a second
//   registration replaces the first.
// - unregisterHotkey() and the destructor: no accelerator.
// - Presses reach the handlers while a shortcut is registered.
//
// Not implemented:
// - A combination the shell or another extension already holds is not
//   detected (the shell logs the clash).

#include <functional>
#include <map>
#include <string>

#include "backends/gnome/GnomeShellClient.h"
#include "platform/HotkeyService.h"

namespace nimbra::gnome {

inline constexpr HotkeyStatus kHotkeyUnsupported = -1;

// "<Control><Alt><Super>f"; empty without modifiers.
std::string gnomeAccelerator(Key key, unsigned modifiers);

class GnomeHotkeys final : public HotkeyService {
 public:
  explicit GnomeHotkeys(GnomeShellClient& client);
  ~GnomeHotkeys() override;

  bool canRegisterHotkey() const override { return true; }
  std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) override;
  void unregisterHotkey(HotkeyRef ref) override;
  std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) override;
  void removeHandler(HandlerRef ref) override;

 private:
  GnomeShellClient& client_;
  Connection pressed_;
  std::optional<HotkeyRef> registered_;
  std::map<HandlerRef, std::function<void()>> handlers_;
  std::uint64_t next_ = 1;
};

}  // namespace nimbra::gnome

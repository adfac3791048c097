#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

namespace nimbra {

enum class Key { f };

// Modifier bits. On a Linux desktop `option` is Alt and `command` is Super.
enum Modifier : unsigned {
  kControl = 1u << 0,
  kOption = 1u << 1,
  kCommand = 1u << 2,
  kShift = 1u << 3,
};

using HotkeyRef = std::uint64_t;
using HandlerRef = std::uint64_t;
// A system status code; 0 is success.
using HotkeyStatus = int;

// System-wide shortcuts. Registration and the handler are separate, as the
// system keeps them; a press is only delivered while both are in place.
class HotkeyService {
 public:
  virtual ~HotkeyService() = default;

  // False when this desktop has no way to take a system-wide shortcut.
  virtual bool canRegisterHotkey() const = 0;
  // Takes `key` with exactly `modifiers` held. Fails with a non-zero status
  // when another program holds the combination or the system refuses.
  virtual std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) = 0;
  virtual void unregisterHotkey(HotkeyRef ref) = 0;
  // `onPressed` is called for every press of a registered hot key, possibly
  // off the main thread: it must only post work to the main loop.
  virtual std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) = 0;
  virtual void removeHandler(HandlerRef ref) = 0;
  // The line a user can put in the desktop's own configuration to bind the
  // shortcut to this program, where the desktop reads one (empty elsewhere):
  // what to do when the registration is refused.
  virtual std::string configurationHint(Key, unsigned) const { return {}; }
};

}  // namespace nimbra

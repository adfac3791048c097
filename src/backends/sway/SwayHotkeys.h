#pragma once

// The system-wide shortcut on a sway desktop: a binding added at run time
// over the IPC socket whose command is a `nop` carrying the program's tag,
// and the binding event that reports it was pressed.
//
// Implements:
// - registerHotkey(): `bindsym --no-repeat Ctrl+Alt+Mod4+f nop <tag>` (the
//   modifiers as asked). sway's refusal (an error in the command's result)
//   fails with kHotkeyRefused; a lost socket with kHotkeyNoServer; a
//   modifier set without any modifier with kHotkeyUnsupported.
// - unregisterHotkey() and the destructor: `unbindsym --no-repeat <combo>`.
// - handleEvent(): a binding event whose command is our `nop <tag>` calls
//   every handler; a workspace event "reload" (sway dropped every binding
//   added at run time when it read its configuration again) adds the
//   registered bindings again.
// - configurationHint(): the line a user can put in sway's configuration
//   instead, for the status line when the binding is refused.
//
// Not implemented:
// - A binding the user's configuration already holds for the same combo is
//   replaced for the session (sway itself warns about it in its log).

#include <functional>
#include <map>
#include <string>

#include "backends/sway/SwayIpc.h"
#include "platform/HotkeyService.h"

namespace nimbra::sway {

inline constexpr HotkeyStatus kHotkeyUnsupported = -1;
inline constexpr HotkeyStatus kHotkeyNoServer = -2;
inline constexpr HotkeyStatus kHotkeyRefused = -3;

// "Ctrl+Alt+Mod4+f" for the key and modifiers; empty without modifiers.
std::string swayCombo(Key key, unsigned modifiers);

class SwayHotkeys final : public HotkeyService {
 public:
  SwayHotkeys(SwayIpc& ipc, std::string tag) : ipc_(ipc), tag_(std::move(tag)) {}
  ~SwayHotkeys() override;

  bool canRegisterHotkey() const override { return true; }
  std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) override;
  void unregisterHotkey(HotkeyRef ref) override;
  std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) override;
  void removeHandler(HandlerRef ref) override;

  void handleEvent(const Message& message);
  std::string configurationHint(Key key, unsigned modifiers) const override;

 private:
  std::expected<void, HotkeyStatus> bind(const std::string& combo);
  SwayIpc& ipc_;
  std::string tag_;
  std::map<HotkeyRef, std::string> bindings_;  // ref -> combo
  std::map<HandlerRef, std::function<void()>> handlers_;
  std::uint64_t next_ = 1;
};

}  // namespace nimbra::sway

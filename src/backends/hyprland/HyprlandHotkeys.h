#pragma once

// The system-wide shortcut on Hyprland: a key binding added at run time whose
// action starts this program with --toggle, which hands the toggle to the
// running instance over its control socket.
//
// Implements:
// - registerHotkey(): in the old syntax `keyword bind CTRL ALT SUPER,F,exec,
//   <program> --toggle`; in Lua `eval hl.bind("CTRL + ALT + SUPER + F",
//   hl.dsp.exec_cmd("<program> --toggle"))` (the other syntax is tried when
//   the first is refused). A program path with characters other than
//   letters, digits and "/._+-" is never put into a command (the shell and
//   Lua would read them) and fails with kHotkeyRefused, as does Hyprland's
//   refusal; an unreachable Hyprland fails with kHotkeyNoServer; modifiers
//   without any modifier with kHotkeyUnsupported.
// - unregisterHotkey() and the destructor: `keyword unbind CTRL ALT SUPER,F`
//   or `eval hl.unbind("CTRL + ALT + SUPER + F")`.
// - handleEvent(): "configreloaded" (Hyprland dropped the bindings added at
//   run time) adds the registered bindings again.
// - configurationHint(): the line a user can put in Hyprland's configuration
//   instead, in its syntax.
//
// Not implemented:
// - Handlers are kept but never called from here: a press reaches the
//   program as a --toggle request, which the program's control server
//   carries out as a press of the shortcut would.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "backends/hyprland/HyprlandCompositor.h"
#include "platform/HotkeyService.h"

namespace nimbra::hyprland {

inline constexpr HotkeyStatus kHotkeyUnsupported = -1;
inline constexpr HotkeyStatus kHotkeyNoServer = -2;
inline constexpr HotkeyStatus kHotkeyRefused = -3;

struct Combo {
  std::string modifiers;  // "CTRL ALT SUPER"
  std::string key;        // "F"
};
// None without modifiers.
std::optional<Combo> hyprlandCombo(Key key, unsigned modifiers);
std::string bindRequest(DispatchSyntax syntax, const Combo& combo, const std::string& command);
std::string unbindRequest(DispatchSyntax syntax, const Combo& combo);
// Whether `path` can go into a command unquoted.
bool plainPath(const std::string& path);

class HyprlandHotkeys final : public HotkeyService {
 public:
  HyprlandHotkeys(HyprlandCompositor& compositor, std::string program)
      : compositor_(compositor), program_(std::move(program)) {}
  ~HyprlandHotkeys() override;

  bool canRegisterHotkey() const override { return true; }
  std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) override;
  void unregisterHotkey(HotkeyRef ref) override;
  std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) override;
  void removeHandler(HandlerRef ref) override;

  void handleEvent(const Event& event);
  std::string configurationHint(Key key, unsigned modifiers) const override;

 private:
  std::expected<void, HotkeyStatus> bind(const Combo& combo);
  void unbind(const Combo& combo);
  HyprlandCompositor& compositor_;
  std::string program_;
  std::map<HotkeyRef, Combo> bindings_;
  std::map<HandlerRef, std::function<void()>> handlers_;
  std::uint64_t next_ = 1;
};

}  // namespace nimbra::hyprland

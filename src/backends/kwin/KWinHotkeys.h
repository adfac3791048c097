#pragma once

// The system-wide shortcut on a KWin desktop: the script registers
// Ctrl+Alt+Meta+F with KWin when it starts (KWin's registerShortcut) and
// calls the program when it is pressed; unloading the script at exit
// removes it.
//
// Implements:
// - registerHotkey(): succeeds for F with Control, Alt and Meta (the
//   combination the script holds) when the script reported that KWin took
//   it; fails with kHotkeyRefused when KWin did not, kHotkeyUnsupported for
//   any other combination.
// - pressed(): calls every handler while a registration is in place.

#include <functional>
#include <map>

#include "platform/HotkeyService.h"

namespace nimbra::kwin {

inline constexpr HotkeyStatus kHotkeyUnsupported = -1;
inline constexpr HotkeyStatus kHotkeyRefused = -3;

class KWinHotkeys final : public HotkeyService {
 public:
  // `registered` says whether the script holds the shortcut now.
  explicit KWinHotkeys(std::function<bool()> registered) : registered_(std::move(registered)) {}

  bool canRegisterHotkey() const override { return true; }
  std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) override;
  void unregisterHotkey(HotkeyRef ref) override { registrations_.erase(ref); }
  std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) override;
  void removeHandler(HandlerRef ref) override { handlers_.erase(ref); }

  void pressed();

 private:
  std::function<bool()> registered_;
  std::map<HotkeyRef, bool> registrations_;
  std::map<HandlerRef, std::function<void()>> handlers_;
  std::uint64_t next_ = 1;
};

}  // namespace nimbra::kwin

#pragma once

// System-wide shortcuts on an X11 desktop: passive key grabs on the root.
//
// Implements:
// - registerHotkey(Key::f, modifiers): a grab of every keycode that carries
//   the F keysym, with the modifier masks looked up in the server's modifier
//   map (Alt = kOption and Super = kCommand sit on whichever ModN holds
//   Alt_L/Alt_R and Super_L/Super_R; Control and Shift are fixed), once
//   plainly and once with each of NumLock and CapsLock and both, so the
//   lock keys do not hide a press. Every grab is checked; when one is
//   refused (another client holds the combination) all are released and
//   the X error code is the status (10, BadAccess). A modifier the keyboard
//   does not have, or a key without a keycode, fails with status -1; a lost
//   or silent server with -2.
// - A MappingNotify (keyboard or modifier map changed) re-reads the maps and
//   grabs again under the new keycodes and masks.
// - A KeyPress on the root that matches a registration (lock keys ignored)
//   calls every installed handler, on the main thread. A press repeated by
//   the server's auto-repeat (a release and a press with the same time) is
//   not a new press.
//
// Not implemented: keys other than F (the seam names only F); XKB groups
// beyond the first keysym columns.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "model/Signal.h"
#include "platform/HotkeyService.h"
#include "backends/x11/X11Connection.h"

namespace nimbra::x11 {

inline constexpr HotkeyStatus kHotkeyUnsupported = -1;
inline constexpr HotkeyStatus kHotkeyNoServer = -2;

class X11Hotkeys final : public HotkeyService {
 public:
  explicit X11Hotkeys(X11Connection& conn);
  ~X11Hotkeys() override;
  X11Hotkeys(const X11Hotkeys&) = delete;
  X11Hotkeys& operator=(const X11Hotkeys&) = delete;

  bool canRegisterHotkey() const override;
  std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) override;
  void unregisterHotkey(HotkeyRef ref) override;
  std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) override;
  void removeHandler(HandlerRef ref) override;

 private:
  struct Grab {
    unsigned modifiers;
    std::vector<xcb_keycode_t> keycodes;
    std::uint16_t mask = 0;
  };
  struct Masks {
    std::uint16_t alt = 0, super = 0, numLock = 0;
  };
  Masks readModifierMap();
  std::expected<void, HotkeyStatus> grab(Grab& g);
  void ungrab(const Grab& g);
  std::vector<std::uint16_t> lockVariants() const;
  void pressed(const xcb_key_press_event_t& e);
  void remap();

  X11Connection& conn_;
  xcb_key_symbols_t* symbols_;
  Masks masks_;
  std::map<HotkeyRef, Grab> grabs_;
  std::map<HandlerRef, std::function<void()>> handlers_;
  HotkeyRef nextRef_ = 1;
  std::optional<std::pair<xcb_keycode_t, xcb_timestamp_t>> lastRelease_;
  std::vector<Connection> subscriptions_;
};

}  // namespace nimbra::x11

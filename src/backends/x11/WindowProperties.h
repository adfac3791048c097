#pragma once

// Reading EWMH and ICCCM property values, as pure functions over what the
// server returned.
//
// Implements:
// - Titles: _NET_WM_NAME is UTF-8; WM_NAME is Latin-1 (type STRING) and is
//   converted, or UTF-8 when typed UTF8_STRING. Other encodings (compound
//   text) are read as Latin-1, right for their ASCII part only. Invalid UTF-8
//   in _NET_WM_NAME is passed on as it is (the core trims, never decodes).
// - Opacity: _NET_WM_WINDOW_OPACITY as a fraction of 0xffffffff.
// - The window layer, from the window's kind (its first recognised
//   _NET_WM_WINDOW_TYPE) and _NET_WM_STATE:
//     desktop                                   not listed at all
//     _NET_WM_STATE_BELOW                       -1
//     normal, dialog, splash, untyped           0
//     utility, toolbar, _NET_WM_STATE_ABOVE     3   (floating)
//     dock                                      20
//     notification                              25
//     menus (popup, dropdown), tooltip, combo,
//     drag and drop                             101
//   A kind above 0 keeps its layer whatever the state says; _NET_WM_STATE_ABOVE
//   lifts only kinds at 0, and _NET_WM_STATE_BELOW wins over it.
//
// - The window's role (RawWindowRecord::role), from the same first
//   recognised type: dialogs (modal ones with _NET_WM_STATE_MODAL), menus of
//   every sort and combo lists, tooltips; an untyped modal window is a modal
//   dialog, an untyped override-redirect window a popup (menus drawn by
//   older toolkits say nothing else).
//
// Not implemented: fullscreen windows get no layer of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbra::x11 {

enum class WindowKind { normal, desktop, dock, floating, notification, menu };

inline constexpr int kFloatingLayer = 3;
inline constexpr int kDockLayer = 20;
inline constexpr int kNotificationLayer = 25;
inline constexpr int kMenuLayer = 101;

// The kind for one _NET_WM_WINDOW_TYPE name ("_NET_WM_WINDOW_TYPE_DOCK");
// none for a name this program does not know.
std::optional<WindowKind> windowKindNamed(std::string_view typeName);

// None: the window is left out of the list (the desktop).
std::optional<int> windowLayer(WindowKind kind, bool above, bool below);

// The kWindowRole text for a window whose first recognised type is
// `typeName` (empty when it has none); null for an ordinary window.
const char* windowRole(std::string_view typeName, bool modal, bool overrideRedirect);

std::string latin1ToUtf8(std::string_view latin1);

inline double opacityFraction(std::uint32_t value) {
  return static_cast<double>(value) / 4294967295.0;
}

}  // namespace nimbra::x11

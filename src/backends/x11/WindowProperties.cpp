/*
 * Pure mappings from EWMH type names and state flags to the program's window kind, layer and role,
 * plus a Latin-1 to UTF-8 conversion. These are used by the property reader for each window.
 */
#include "backends/x11/WindowProperties.h"

#include "platform/WindowServer.h"

#include <array>
#include <utility>

namespace nimbra::x11 {

std::optional<WindowKind> windowKindNamed(std::string_view typeName) {
  static constexpr std::array<std::pair<std::string_view, WindowKind>, 14> kinds{{
      {"NORMAL", WindowKind::normal},
      {"DIALOG", WindowKind::normal},
      {"SPLASH", WindowKind::normal},
      {"DESKTOP", WindowKind::desktop},
      {"DOCK", WindowKind::dock},
      {"UTILITY", WindowKind::floating},
      {"TOOLBAR", WindowKind::floating},
      {"NOTIFICATION", WindowKind::notification},
      {"MENU", WindowKind::menu},
      {"POPUP_MENU", WindowKind::menu},
      {"DROPDOWN_MENU", WindowKind::menu},
      {"TOOLTIP", WindowKind::menu},
      {"COMBO", WindowKind::menu},
      {"DND", WindowKind::menu},
  }};
  constexpr std::string_view prefix = "_NET_WM_WINDOW_TYPE_";
  // Only full names match; a bare "DOCK" gives none.
  if (!typeName.starts_with(prefix)) return std::nullopt;
  typeName.remove_prefix(prefix.size());
  for (const auto& [name, kind] : kinds) {
    if (name == typeName) return kind;
  }
  return std::nullopt;
}

const char* windowRole(std::string_view typeName, bool modal, bool overrideRedirect) {
  constexpr std::string_view prefix = "_NET_WM_WINDOW_TYPE_";
  // Unlike windowKindNamed, this accepts a name with or without the prefix.
  if (typeName.starts_with(prefix)) typeName.remove_prefix(prefix.size());
  if (typeName == "DIALOG") return modal ? kWindowRoleModalDialog : kWindowRoleDialog;
  if (typeName == "TOOLTIP") return kWindowRoleTooltip;
  for (std::string_view menu : {"MENU", "POPUP_MENU", "DROPDOWN_MENU", "COMBO"}) {
    if (typeName == menu) return kWindowRoleMenu;
  }
  // Any other type that is named (NORMAL, DOCK, ...) gets no role, even when modal or
  // override-redirect; only an untyped window reaches the rules below.
  if (!typeName.empty()) return nullptr;
  if (modal) return kWindowRoleModalDialog;
  return overrideRedirect ? kWindowRolePopup : nullptr;
}

std::optional<int> windowLayer(WindowKind kind, bool above, bool below) {
  switch (kind) {
    case WindowKind::desktop:
      return std::nullopt;
    case WindowKind::dock:
      return kDockLayer;
    case WindowKind::floating:
      return kFloatingLayer;
    case WindowKind::notification:
      return kNotificationLayer;
    case WindowKind::menu:
      return kMenuLayer;
    case WindowKind::normal:
      break;
  }
  // Below wins over above. Only normal windows get here: the other kinds returned above ignore
  // both flags.
  if (below) return -1;
  return above ? kFloatingLayer : 0;
}

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  // The output is at least as long as the input and at most twice as long.
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out += ch;
    } else {
      // A byte of 0x80 or more becomes two bytes; for example, 0xE9 gives 0xC3 0xA9.
      out += static_cast<char>(0xc0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3f));
    }
  }
  return out;
}

}  // namespace nimbra::x11

/*
 * Maps the one shortcut KWin's script holds onto the hotkey interface. Registrations and handlers
 * are kept in maps, and pressed(), called on the script's shortcut call, runs the handlers.
 */
#include "backends/kwin/KWinHotkeys.h"

#include <vector>

namespace nimbra::kwin {

std::expected<HotkeyRef, HotkeyStatus> KWinHotkeys::registerHotkey(Key key, unsigned modifiers) {
  if (key != Key::f || modifiers != (kControl | kOption | kCommand)) return std::unexpected(kHotkeyUnsupported);
  if (!registered_()) return std::unexpected(kHotkeyRefused);
  // Hotkey refs and handler refs share next_, so no two are ever equal.
  const HotkeyRef ref = next_++;
  registrations_[ref] = true;
  return ref;
}

std::expected<HandlerRef, HotkeyStatus> KWinHotkeys::installHandler(std::function<void()> onPressed) {
  const HandlerRef ref = next_++;
  handlers_[ref] = std::move(onPressed);
  return ref;
}

void KWinHotkeys::pressed() {
  if (registrations_.empty()) return;
  // A handler may remove itself or another.
  std::vector<std::function<void()>> copies;
  for (const auto& [ref, handler] : handlers_) copies.push_back(handler);
  for (const auto& handler : copies) handler();
}

}  // namespace nimbra::kwin

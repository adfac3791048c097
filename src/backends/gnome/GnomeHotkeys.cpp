/*
 * Turns a key and a set of modifiers into a shell accelerator string. Keeps at most one registered
 * shortcut, plus any number of handlers that the client's shortcutPressed signal fans out to.
 */
#include "backends/gnome/GnomeHotkeys.h"

namespace nimbra::gnome {

std::string gnomeAccelerator(Key key, unsigned modifiers) {
  std::string accelerator;
  if (modifiers & kControl) accelerator += "<Control>";
  if (modifiers & kOption) accelerator += "<Alt>";
  if (modifiers & kCommand) accelerator += "<Super>";
  if (modifiers & kShift) accelerator += "<Shift>";
  // Without a modifier there is no accelerator, which registerHotkey reports as
  // kHotkeyUnsupported.
  if (accelerator.empty()) return {};
  switch (key) {
    case Key::f:
      accelerator += "f";
      break;
  }
  return accelerator;
}

GnomeHotkeys::GnomeHotkeys(GnomeShellClient& client) : client_(client) {
  pressed_ = client_.shortcutPressed.connect([this] {
    // Presses that arrive after unregistering are dropped.
    if (!registered_) return;
    // Copied: a handler may remove itself.
    const auto handlers = handlers_;
    for (const auto& [ref, handler] : handlers) handler();
  });
}

GnomeHotkeys::~GnomeHotkeys() {
  if (registered_) client_.setShortcut({});
}

std::expected<HotkeyRef, HotkeyStatus> GnomeHotkeys::registerHotkey(Key key, unsigned modifiers) {
  const auto accelerator = gnomeAccelerator(key, modifiers);
  if (accelerator.empty()) return std::unexpected(kHotkeyUnsupported);
  client_.setShortcut({accelerator});
  // Hotkeys and handlers share one counter, so refs never repeat. A new registration replaces the
  // stored ref, and unregistering the replaced one then does nothing.
  registered_ = next_++;
  return *registered_;
}

void GnomeHotkeys::unregisterHotkey(HotkeyRef ref) {
  if (registered_ != ref) return;
  registered_.reset();
  client_.setShortcut({});
}

std::expected<HandlerRef, HotkeyStatus> GnomeHotkeys::installHandler(std::function<void()> onPressed) {
  const auto ref = next_++;
  handlers_[ref] = std::move(onPressed);
  return ref;
}

void GnomeHotkeys::removeHandler(HandlerRef ref) { handlers_.erase(ref); }

}  // namespace nimbra::gnome

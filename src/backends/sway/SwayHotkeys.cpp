/*
 * Registers the shortcut with sway by sending bindsym commands whose action is a nop carrying
 * tag_, and recognises presses from binding events that echo that command. bindings_ remembers
 * each combo, so unregistering, the destructor and a configuration reload can unbind or bind it
 * again. handlers_ is kept apart from bindings_: every handler runs on any matching press. Presses
 * are seen only through handleEvent(), which the owner of the event socket calls.
 */
#include "backends/sway/SwayHotkeys.h"

#include <nlohmann/json.hpp>

namespace nimbra::sway {
namespace {

// Three outcomes: no value when the request itself failed, false when the reply is unreadable or
// any command failed, true when all succeeded.
std::optional<bool> succeeded(const std::expected<std::string, std::string>& reply) {
  if (!reply) return std::nullopt;
  const auto results = nlohmann::json::parse(*reply, nullptr, false);
  if (!results.is_array() || results.empty()) return false;
  for (const auto& r : results) {
    if (!r.is_object() || r.value("success", false) != true) return false;
  }
  return true;
}

}  // namespace

// Modifiers are written in a fixed order; for example kControl | kShift with Key::f gives
// "Ctrl+Shift+f".
std::string swayCombo(Key key, unsigned modifiers) {
  std::string combo;
  if (modifiers & kControl) combo += "Ctrl+";
  if (modifiers & kOption) combo += "Alt+";
  if (modifiers & kCommand) combo += "Mod4+";
  if (modifiers & kShift) combo += "Shift+";
  // Without any modifier nothing is returned, before the key is added.
  if (combo.empty()) return {};
  switch (key) {
    case Key::f:
      combo += "f";
      break;
  }
  return combo;
}

SwayHotkeys::~SwayHotkeys() {
  // Each remaining binding is removed; replies are ignored, since nothing can be done about them
  // here.
  for (const auto& [ref, combo] : bindings_) {
    (void)ipc_.request(message::runCommand, "unbindsym --no-repeat " + combo);
  }
}

std::expected<void, HotkeyStatus> SwayHotkeys::bind(const std::string& combo) {
  const auto ok = succeeded(
      ipc_.request(message::runCommand, "bindsym --no-repeat " + combo + " nop " + tag_));
  // No reply means the socket failed; a reply with a failed result means sway refused the binding.
  if (!ok) return std::unexpected(kHotkeyNoServer);
  if (!*ok) return std::unexpected(kHotkeyRefused);
  return {};
}

std::expected<HotkeyRef, HotkeyStatus> SwayHotkeys::registerHotkey(Key key, unsigned modifiers) {
  const auto combo = swayCombo(key, modifiers);
  if (combo.empty()) return std::unexpected(kHotkeyUnsupported);
  // A failed bind leaves bindings_ and next_ untouched.
  if (auto bound = bind(combo); !bound) return std::unexpected(bound.error());
  const auto ref = next_++;
  bindings_[ref] = combo;
  return ref;
}

void SwayHotkeys::unregisterHotkey(HotkeyRef ref) {
  const auto it = bindings_.find(ref);
  // An unknown ref is ignored, and no command is sent.
  if (it == bindings_.end()) return;
  (void)ipc_.request(message::runCommand, "unbindsym --no-repeat " + it->second);
  bindings_.erase(it);
}

std::expected<HandlerRef, HotkeyStatus> SwayHotkeys::installHandler(std::function<void()> onPressed) {
  const auto ref = next_++;
  handlers_[ref] = std::move(onPressed);
  return ref;
}

void SwayHotkeys::removeHandler(HandlerRef ref) { handlers_.erase(ref); }

void SwayHotkeys::handleEvent(const Message& m) {
  const auto body = nlohmann::json::parse(m.payload, nullptr, false);
  if (!body.is_object()) return;
  if (m.type == event::workspace && body.value("change", "") == "reload") {
    // sway dropped the run-time bindings on reload, so each remembered combo is bound again;
    // failures are ignored.
    for (const auto& [ref, combo] : bindings_) (void)bind(combo);
    return;
  }
  if (m.type != event::binding || body.value("change", "") != "run") return;
  const auto binding = body.find("binding");
  if (binding == body.end() || !binding->is_object()) return;
  // Only a binding whose command is exactly "nop " followed by tag_ counts as a press.
  if (binding->value("command", "") != "nop " + tag_) return;
  // Copied: a handler may remove itself.
  const auto handlers = handlers_;
  for (const auto& [ref, handler] : handlers) {
    // An empty handler is skipped rather than called.
    if (handler) handler();
  }
}

std::string SwayHotkeys::configurationHint(Key key, unsigned modifiers) const {
  // Uses the same combo text as registerHotkey(), so the suggested line matches what would have
  // been bound.
  return "bindsym " + swayCombo(key, modifiers) + " exec brisval-nimbra --toggle";
}

}  // namespace nimbra::sway

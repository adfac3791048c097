/*
 * Turns a key and modifier mask into a Hyprland binding and adds it at run time through the
 * compositor's dispatch, in whichever syntax Hyprland takes. Each registered combination is kept
 * by reference, so it can be removed, added again after a configuration reload, or removed when
 * the object goes. Hotkey and handler references come from one counter, so no two share a number.
 */
#include "backends/hyprland/HyprlandHotkeys.h"

#include <algorithm>

namespace nimbra::hyprland {

// Modifier names are always added in the order CTRL, ALT, SUPER, SHIFT, whatever the bit order:
// kControl|kShift gives "CTRL SHIFT".
std::optional<Combo> hyprlandCombo(Key key, unsigned modifiers) {
  Combo combo;
  auto add = [&](unsigned bit, const char* name) {
    if (!(modifiers & bit)) return;
    if (!combo.modifiers.empty()) combo.modifiers += ' ';
    combo.modifiers += name;
  };
  add(kControl, "CTRL");
  add(kOption, "ALT");
  add(kCommand, "SUPER");
  add(kShift, "SHIFT");
  // A mask with none of the four bits gives no combination, which registerHotkey reports as
  // kHotkeyUnsupported.
  if (combo.modifiers.empty()) return std::nullopt;
  switch (key) {
    case Key::f:
      combo.key = "F";
      break;
  }
  return combo;
}

namespace {

// "CTRL ALT SUPER" + "F" -> "CTRL + ALT + SUPER + F"
std::string luaKeys(const Combo& combo) {
  std::string keys;
  for (const char c : combo.modifiers) keys += c == ' ' ? std::string(" + ") : std::string(1, c);
  return keys + " + " + combo.key;
}

}  // namespace

std::string bindRequest(DispatchSyntax syntax, const Combo& combo, const std::string& command) {
  if (syntax == DispatchSyntax::lua) {
    return "eval hl.bind(\"" + luaKeys(combo) + "\", hl.dsp.exec_cmd(\"" + command + "\"))";
  }
  return "keyword bind " + combo.modifiers + "," + combo.key + ",exec," + command;
}

std::string unbindRequest(DispatchSyntax syntax, const Combo& combo) {
  if (syntax == DispatchSyntax::lua) return "eval hl.unbind(\"" + luaKeys(combo) + "\")";
  return "keyword unbind " + combo.modifiers + "," + combo.key;
}

bool plainPath(const std::string& path) {
  return !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '/' || c == '.' || c == '_' || c == '+' || c == '-';
  });
}

HyprlandHotkeys::~HyprlandHotkeys() {
  for (const auto& [ref, combo] : bindings_) unbind(combo);
}

std::expected<void, HotkeyStatus> HyprlandHotkeys::bind(const Combo& combo) {
  // The path is checked before anything is sent, since it goes unquoted into the exec command and,
  // in Lua, into a string literal.
  if (!plainPath(program_)) return std::unexpected(kHotkeyRefused);
  // Asking for the version first tells an unreachable Hyprland (kHotkeyNoServer) apart from one
  // that answers but refuses the binding (kHotkeyRefused).
  if (!compositor_.ipc().request("j/version")) return std::unexpected(kHotkeyNoServer);
  const auto command = program_ + " --toggle";
  if (!compositor_.inEitherSyntax(
          [&](DispatchSyntax s) { return bindRequest(s, combo, command); })) {
    return std::unexpected(kHotkeyRefused);
  }
  return {};
}

// Sent only in the current syntax, and its answer is ignored, so a failed unbind has nothing to
// report.
void HyprlandHotkeys::unbind(const Combo& combo) {
  (void)compositor_.ipc().request(unbindRequest(compositor_.syntax(), combo));
}

std::expected<HotkeyRef, HotkeyStatus> HyprlandHotkeys::registerHotkey(Key key, unsigned modifiers) {
  const auto combo = hyprlandCombo(key, modifiers);
  if (!combo) return std::unexpected(kHotkeyUnsupported);
  if (auto bound = bind(*combo); !bound) return std::unexpected(bound.error());
  // The reference is taken only after the binding succeeded, so a failure uses no number.
  const auto ref = next_++;
  bindings_[ref] = *combo;
  return ref;
}

void HyprlandHotkeys::unregisterHotkey(HotkeyRef ref) {
  const auto it = bindings_.find(ref);
  if (it == bindings_.end()) return;
  unbind(it->second);
  bindings_.erase(it);
}

std::expected<HandlerRef, HotkeyStatus> HyprlandHotkeys::installHandler(
    std::function<void()> onPressed) {
  const auto ref = next_++;
  handlers_[ref] = std::move(onPressed);
  return ref;
}

void HyprlandHotkeys::removeHandler(HandlerRef ref) { handlers_.erase(ref); }

void HyprlandHotkeys::handleEvent(const Event& event) {
  // Every registered combination is bound again; failures here are dropped and the entry stays in
  // bindings_.
  if (event.name != "configreloaded") return;
  for (const auto& [ref, combo] : bindings_) (void)bind(combo);
}

std::string HyprlandHotkeys::configurationHint(Key key, unsigned modifiers) const {
  const auto combo = hyprlandCombo(key, modifiers);
  if (!combo) return {};
  if (compositor_.syntax() == DispatchSyntax::lua) {
    return "hl.bind(\"" + luaKeys(*combo) + "\", hl.dsp.exec_cmd(\"brisval-nimbra --toggle\"))";
  }
  return "bind = " + combo->modifiers + ", " + combo->key + ", exec, brisval-nimbra --toggle";
}

}  // namespace nimbra::hyprland

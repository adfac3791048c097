#include "hotkey/GlobalHotkey.h"

#include <iostream>

namespace nimbra {

GlobalHotkey::GlobalHotkey(HotkeyService& service, MainLoop& loop, std::function<void()> onPressed,
                           LogSink log)
    : service_(service), loop_(loop), onPressed_(std::move(onPressed)), log_(std::move(log)) {
  if (!log_) log_ = [](const std::string& line) { std::cerr << line << '\n'; };
}

GlobalHotkey::~GlobalHotkey() {
  if (hotkey_) service_.unregisterHotkey(*hotkey_);
  if (handler_) service_.removeHandler(*handler_);
}

bool GlobalHotkey::registerShortcut() {
  if (hotkey_) return true;
  auto hotkey = service_.registerHotkey(kKey, kModifiers);
  if (!hotkey) {
    std::string line = "[NIMBRA] Shortcut could not be registered: " + std::to_string(hotkey.error());
    if (const auto hint = service_.configurationHint(kKey, kModifiers); !hint.empty()) {
      line += ". Bind it in the desktop's configuration instead: " + hint;
    }
    log_(line);
    return false;
  }
  hotkey_ = *hotkey;
  // The handler may be called off the main thread: it only hands the press
  // to the main loop. A copy of the callback travels with each press, so a
  // press queued before this object goes still finds something to call.
  auto handler = service_.installHandler([&loop = loop_, onPressed = onPressed_] { loop.post(onPressed); });
  if (handler) {
    handler_ = *handler;
    return true;
  }
  service_.unregisterHotkey(*hotkey_);
  hotkey_.reset();
  return false;
}

}  // namespace nimbra

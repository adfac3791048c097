#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/HotkeyService.h"
#include "platform/MainLoop.h"

namespace nimbra {

// The system-wide shortcut that switches the backdrop: F with exactly
// Control, Option and Command (Control, Alt and Super on a Linux desktop).
// The registration lasts until the object goes.
class GlobalHotkey {
 public:
  static constexpr Key kKey = Key::f;
  static constexpr unsigned kModifiers = kControl | kOption | kCommand;

  using LogSink = std::function<void(const std::string&)>;

  // `onPressed` runs on the main thread, once per press. `log` receives the
  // diagnostic line of a failed registration (standard error by default).
  GlobalHotkey(HotkeyService& service, MainLoop& loop, std::function<void()> onPressed,
               LogSink log = {});
  ~GlobalHotkey();
  GlobalHotkey(const GlobalHotkey&) = delete;
  GlobalHotkey& operator=(const GlobalHotkey&) = delete;

  // Takes the shortcut and installs the handler. True when both are in place,
  // also when they already were. A failure leaves neither behind.
  bool registerShortcut();
  bool isRegistered() const { return hotkey_.has_value(); }

 private:
  HotkeyService& service_;
  MainLoop& loop_;
  std::function<void()> onPressed_;
  LogSink log_;
  std::optional<HotkeyRef> hotkey_;
  std::optional<HandlerRef> handler_;
};

}  // namespace nimbra

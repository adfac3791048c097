#pragma once

// The program's line to KWin: its script, loaded over KWin's scripting
// interface, and the object on the session bus the script talks to.
//
// Implements:
// - open(): owns the program's bus name (its identifier), exports
//   /KWinBridge with the interface <identifier>.KWinBridge, writes the
//   script (resources/kwin/NimbraBridge.js with the name filled in) to the
//   runtime folder where KWin can read it, unloads any earlier copy under
//   the same name (a program that died left it running) and loads and
//   starts ours; then waits up to two seconds for its first report.
// - Only KWin's own connection (the owner of org.kde.KWin) may call the
//   interface; anyone else gets AccessDenied.
// - Report(s): a snapshot (KWinSnapshot.h) for onReport. Shortcut(): for
//   onShortcut.
// - NextCommand() -> s: answered at once with the oldest queued command, or
//   kept until send() has one. An idle call is answered with "" after 20 s,
//   before D-Bus's 25 s time-out would end the script's loop.
// - KWin leaving the bus, or the bus going, is reported once by onLost.
// - The destructor unloads the script (waiting at most a second).
//
// Not implemented:
// - A second instance of the program: the name is owned, open() fails.

#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/dbus/DbusConnection.h"
#include "backends/dbus/DbusObject.h"
#include "backends/kwin/KWinSnapshot.h"
#include "platform/MainLoop.h"

namespace nimbra::kwin {

struct KWinBridgeOptions {
  std::string identifier;           // bus name and script name
  std::filesystem::path scriptTemplate;
  std::filesystem::path runtimeFolder;  // where KWin reads the script from
  // False makes the script keep panels below windows the older way even
  // where KWin offers workspace.constrain (tried in tests).
  bool useConstrain = true;
};

class KWinBridge {
 public:
  static std::expected<std::unique_ptr<KWinBridge>, std::string> open(MainLoop& loop,
                                                                       const KWinBridgeOptions& options);
  ~KWinBridge();

  const std::optional<KWinSnapshot>& latest() const { return latest_; }
  void onReport(std::function<void(const KWinSnapshot&)> callback) { onReport_ = std::move(callback); }
  void onShortcut(std::function<void()> callback) { onShortcut_ = std::move(callback); }
  void onLost(std::function<void()> callback) { onLost_ = std::move(callback); }
  // Queues a command (a JSON object for the script's run()).
  void send(std::string command);
  dbus::Connection& bus() { return *bus_; }

 private:
  KWinBridge(MainLoop& loop, std::unique_ptr<dbus::Connection> bus, KWinBridgeOptions options)
      : loop_(loop), bus_(std::move(bus)), options_(std::move(options)) {}
  std::expected<void, std::string> exportInterface();
  std::expected<void, std::string> loadScript();
  void unloadScript();
  bool fromKWin(dbus::MethodCall& call);
  void report(dbus::MethodCall call);
  void nextCommand(dbus::MethodCall call);
  void answerPoll();
  void lost();

  MainLoop& loop_;
  std::unique_ptr<dbus::Connection> bus_;
  KWinBridgeOptions options_;
  std::string kwinOwner_;
  dbus::Slot object_;
  dbus::Slot ownerWatch_;
  std::optional<dbus::MethodCall> poll_;
  TaskHandle keepAlive_;
  std::deque<std::string> queue_;
  std::optional<KWinSnapshot> latest_;
  std::function<void(const KWinSnapshot&)> onReport_;
  std::function<void()> onShortcut_;
  std::function<void()> onLost_;
  bool lostOnce_ = false;
  bool loaded_ = false;
};

// The runtime folder KWin and the program share ($XDG_RUNTIME_DIR, else the
// temporary folder).
std::filesystem::path runtimeFolderFromEnvironment();

// The script's text with the bus name, path and interface filled in, and
// whether it may use workspace.constrain.
std::string fillScript(std::string text, const std::string& identifier, bool useConstrain = true);

}  // namespace nimbra::kwin

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Signal.h"
#include "platform/BackdropLayers.h"

namespace nimbra {

using ProcessID = std::int32_t;

enum class ActivationPolicy { regular, accessory, prohibited };

// A running application as last seen. A snapshot: look it up again by pid to
// learn whether it has quit since.
struct RunningApp {
  ProcessID pid = 0;
  std::optional<std::string> bundleID;
  std::optional<std::string> localizedName;
  ActivationPolicy policy = ActivationPolicy::regular;
  bool terminated = false;
  friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

enum class WorkspaceEvent {
  applicationActivated,
  applicationLaunched,
  applicationTerminated,
  screensChanged,
  localeChanged,
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  // None when no application is frontmost or it cannot be read.
  virtual std::optional<RunningApp> frontmostApplication() = 0;
  // In the workspace's order; empty when the list cannot be read.
  virtual std::vector<RunningApp> runningApplications() = 0;
  // None when no process with this id is known.
  virtual std::optional<RunningApp> application(ProcessID pid) = 0;
  // Asks to bring the application to the front, ignoring other applications.
  // Asynchronous; false when refused at once.
  virtual bool activate(ProcessID pid) = 0;

  virtual ProcessID ownProcessID() = 0;
  // None when the program has no identifier.
  virtual std::optional<std::string> ownBundleIdentifier() = 0;

  // Calls `callback` on the main thread each time `event` happens; the event's
  // content is not passed. Ends when the connection goes.
  [[nodiscard]] virtual Connection subscribe(WorkspaceEvent event, std::function<void()> callback) = 0;

  // Opens a link in the user's handler. False when it cannot be opened.
  virtual bool openURL(const std::string& url) = 0;
  // Sounds the system alert once. Silent when there is no sound.
  virtual void beep() = 0;

  // The user's preferred languages, most preferred first (codes such as
  // "pt-BR", "zh_CN.UTF-8"). Empty when unknown.
  virtual std::vector<std::string> preferredLanguages() = 0;
  // The program's effective appearance (light or dark desktop theme).
  virtual AppearanceName effectiveAppearance() = 0;
};

}  // namespace nimbra

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Signal.h"
#include "platform/Identifiers.h"

namespace nimbra {

enum class ActivationPolicy { regular, accessory, prohibited };

// A running application as last seen. A snapshot: look it up again by pid to
// learn whether it has quit since.
struct RunningApp {
  ProcessID pid = 0;
  std::optional<std::string> bundleID;
  std::optional<std::string> localizedName;
  ActivationPolicy policy = ActivationPolicy::regular;
  bool terminated = false;
  // The icon its desktop entry names (a theme icon name or a file path).
  std::optional<std::string> iconName;
  friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// What a desktop announces behind the program's back. A backend debounces
// bursts (a window manager restacks many windows at once) into one event.
enum class WorkspaceEvent {
  applicationActivated,
  applicationLaunched,
  applicationTerminated,
  screensChanged,
  // The window order changed other than by the program's own panel calls
  // alone: the window manager restacked the panels, or the user raised a
  // window. The program's own restack may raise it too; reacting to it must
  // not restack again when the order already holds.
  stackingChanged,
  // What the panels can show changed (a compositing manager started or
  // stopped): see PanelHost::capabilities().
  capabilitiesChanged,
  // A window appeared, went, moved, was resized, or changed its title or
  // state. Announced only by a workspace whose announcesWindowChanges() is
  // true; bursts (a window dragged) come as several events.
  windowsChanged,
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
  // With `window` (one of its windows), that window is the one activated and
  // raised, where the desktop activates windows rather than applications.
  // Asynchronous; false when refused at once.
  virtual bool activate(ProcessID pid, std::optional<WindowNumber> window) = 0;

  virtual ProcessID ownProcessID() = 0;
  // None when the program has no identifier.
  virtual std::optional<std::string> ownBundleIdentifier() = 0;

  // Calls `callback` on the main thread each time `event` happens; the event's
  // content is not passed. Ends when the connection goes.
  [[nodiscard]] virtual Connection subscribe(WorkspaceEvent event,
                                             std::function<void()> callback) = 0;
  // True when every change of a window's place, size, title or state is
  // announced as windowsChanged, so a reader need not poll to notice one.
  virtual bool announcesWindowChanges() const { return false; }

  // Opens a link in the user's handler. False when it cannot be opened.
  virtual bool openURL(const std::string& url) = 0;
  // Sounds the system alert once. Silent when there is no sound.
  virtual void beep() = 0;
};

}  // namespace nimbra

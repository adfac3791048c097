#pragma once

// The simulated desktop: real state (applications, windows in z-order,
// screens, the program's own panels, focus) and the events a real desktop
// raises. Implements WindowServer, PanelHost and Workspace. Accessibility,
// hot keys, login items and the updater are separate Sim* classes; the
// accessibility one reads this desktop's windows.
//
// Besides the seam, a control interface for tests arranges the world
// (addApp, addWindow, activateByUser, moveWindow, refuseOrdering, ...) and
// shows what the program did (panels(), activations(), beeps()).
//
// Thread-safety: every method locks; accessibility reads may come from a
// work queue's thread.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/Liveness.h"
#include "platform/MainLoop.h"
#include "platform/PanelHost.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace nimbra::sim {

struct SimWindow {
  WindowNumber number = 0;
  ProcessID pid = 0;
  std::string title;
  Rect frame;  // screen space
  int layer = 0;
  std::optional<double> alpha = 1.0;  // none: the record carries no alpha
  bool onScreen = true;               // false: hidden, not in the list
  bool minimized = false;             // minimised windows are not on screen
  bool isPanel = false;
  std::string role;  // a kWindowRole text; empty: an ordinary window
  std::optional<WindowNumber> transientFor;
};

// What the program did with one panel.
struct SimPanelRecord {
  WindowNumber number = 0;
  PanelSpec spec;  // without the click handler
  bool visible = false;
  bool closed = false;
  int orderCount = 0;  // accepted orderBelow/orderFront calls
  std::optional<BackdropLayers> style;
  int styleCount = 0;
  std::optional<Cutout> cutout;
  int cutoutCount = 0;
  double opacity = 1.0;  // the last setOpacity
  int opacityCount = 0;
};

class SimDesktop final : public WindowServer, public PanelHost, public Workspace {
 public:
  // `ownPid` and `ownBundleID` are the program's own identity.
  SimDesktop(MainLoop& loop, ProcessID ownPid = 100,
             std::optional<std::string> ownBundleID = std::string("com.brisval.nimbra"));
  ~SimDesktop() override;

  // --- WindowServer
  std::vector<RawWindowRecord> onScreenWindows() override;
  std::vector<Screen> screens() override;

  // --- PanelHost
  PanelCapabilities capabilities() const override;
  std::unique_ptr<Panel> createPanel(const PanelSpec& spec) override;

  // --- Workspace
  std::optional<RunningApp> frontmostApplication() override;
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(ProcessID pid) override;
  // Recorded at once and the application's windows rise at once (`window`,
  // when given and the application's, rises above them); the application
  // becomes frontmost (and announces it) on the next turn of the loop, as
  // activation is asynchronous on a real desktop.
  bool activate(ProcessID pid, std::optional<WindowNumber> window) override;
  ProcessID ownProcessID() override { return ownPid_; }
  std::optional<std::string> ownBundleIdentifier() override { return ownBundleID_; }
  Connection subscribe(WorkspaceEvent event, std::function<void()> callback) override;
  bool announcesWindowChanges() const override;
  bool openURL(const std::string& url) override;
  void beep() override;

  // --- Control: applications
  // Adds a running application (not frontmost) and raises "launched".
  ProcessID addApp(std::optional<std::string> bundleID, std::optional<std::string> name,
                   ActivationPolicy policy = ActivationPolicy::regular);
  // Adds the program's own process as a running application.
  void addOwnApp(std::optional<std::string> name = std::string("BRISVAL NIMBRA"));
  // The user brings an application to the front: its windows rise above the
  // others (keeping their order) and "activated" is raised.
  void activateByUser(ProcessID pid);
  // The application quits: its windows go, it is marked terminated (it stays
  // known by pid), "terminated" is raised.
  void terminate(ProcessID pid);
  // Makes `pid` frontmost without moving any window and without an event.
  void setFrontmost(std::optional<ProcessID> pid);

  // --- Control: windows
  // Adds a window of `pid` in front of all others; returns its number.
  WindowNumber addWindow(ProcessID pid, std::string title, Rect frame, int layer = 0);
  // Adds a window behind all others.
  WindowNumber addWindowAtBack(ProcessID pid, std::string title, Rect frame, int layer = 0);
  void bringToFront(WindowNumber n);
  void moveWindow(WindowNumber n, Rect frame);
  void setTitle(WindowNumber n, std::string title);
  // What the window is for (a kWindowRole text, empty for none) and the
  // window it serves.
  void setRole(WindowNumber n, std::string role, std::optional<WindowNumber> transientFor = std::nullopt);
  void setAlpha(WindowNumber n, std::optional<double> alpha);
  void setOnScreen(WindowNumber n, bool onScreen);
  void setMinimized(WindowNumber n, bool minimized);
  void removeWindow(WindowNumber n);
  std::optional<SimWindow> window(WindowNumber n) const;
  // Window numbers front to back, as the window list shows them.
  std::vector<WindowNumber> stackingOrder() const;
  // Records added to the end of every window list as they are (odd fields).
  void setExtraRecords(std::vector<RawWindowRecord> records);

  // --- Control: screens
  void setScreens(std::vector<Screen> screens, bool announce = true);

  // --- Control: ordering behaviour
  // Refuse every ordering request of the program's panels.
  void refuseOrdering(bool refuse);
  // A window manager that carries out the raises and activations the
  // program asks for only after `delay`, as a real one does a moment later;
  // zero (the default) carries them out at once.
  void setWindowManagerDelay(Duration delay);
  // Accept orderings, then put the panels in front of everything instead (a
  // window manager that undoes the request silently).
  void ignoreOrdering(bool ignore);
  // Leave the program's panels out of the window list.
  void hidePanelsFromList(bool hide);
  // Push every visible panel to the back, as a window manager may do on its
  // own (behind the program's back).
  void pushPanelsToBack();
  // What panels can show, and whether they can be ordered below a window
  // (without it every orderBelow is refused); a change is announced as
  // capabilitiesChanged.
  void setCapabilities(PanelCapabilities capabilities);

  // --- Control: the rest of the world
  void announce(WorkspaceEvent event);
  // Off by default. When on, adding, removing, moving, retitling, showing,
  // hiding or minimising a window (and an application's quitting) is
  // announced as windowsChanged, as a desktop that reports every change does.
  void setAnnouncesWindowChanges(bool announces);

  // --- Observation
  std::vector<SimPanelRecord> panels() const;
  std::vector<SimPanelRecord> livePanels() const;  // not closed
  // Clicks a panel as the user would (left mouse-down).
  void clickPanel(WindowNumber panelNumber);
  std::vector<ProcessID> activations() const;
  // The window named with each activation (none when only the application was).
  std::vector<std::optional<WindowNumber>> activatedWindows() const;
  int beeps() const;
  std::vector<std::string> openedURLs() const;
  std::size_t windowListReads() const;

  // Windows of `pid`, front to back (all, including hidden ones).
  std::vector<SimWindow> windowsOf(ProcessID pid) const;
  // Raises `n` above every other window (used by the simulated raise
  // action), after the window manager's delay.
  void raiseWindow(WindowNumber n);
  double primaryScreenTop() const;

 private:
  class SimPanel;
  struct Subscriber {
    WorkspaceEvent event;
    std::function<void()> callback;
  };

  void emit(WorkspaceEvent event);
  void windowsChanged();
  void moveToFront(WindowNumber n);
  void raiseWindowsOf(ProcessID pid);
  // Runs `change` now, or after the window manager's delay.
  void windowManagerDoes(std::function<void()> change);
  void moveBelow(WindowNumber n, WindowNumber anchor);
  RawWindowRecord record(const SimWindow& w) const;
  SimWindow* find(WindowNumber n);
  const SimWindow* find(WindowNumber n) const;

  // Panel operations, called by SimPanel.
  bool panelOrderBelow(WindowNumber panel, WindowNumber anchor);
  void panelOrderFront(WindowNumber panel);
  void panelOrderOut(WindowNumber panel);
  void panelClose(WindowNumber panel);
  bool panelVisible(WindowNumber panel) const;
  Rect panelFrame(WindowNumber panel) const;
  void panelStyle(WindowNumber panel, const BackdropLayers& layers);
  void panelCutout(WindowNumber panel, const Cutout& cutout);
  void panelOpacity(WindowNumber panel, double opacity);

  mutable std::recursive_mutex mutex_;
  MainLoop& loop_;
  ProcessID ownPid_;
  std::optional<std::string> ownBundleID_;
  ProcessID nextPid_ = 1000;
  WindowNumber nextWindow_ = 1;
  std::vector<RunningApp> apps_;  // workspace order
  std::optional<ProcessID> frontmost_;
  std::vector<SimWindow> windows_;  // front to back
  std::vector<RawWindowRecord> extraRecords_;
  std::vector<Screen> screens_;
  std::map<WindowNumber, SimPanelRecord> panels_;
  std::map<WindowNumber, std::function<void()>> clickHandlers_;
  bool refuseOrdering_ = false;
  Duration windowManagerDelay_{};
  std::vector<TaskHandle> delayedChanges_;
  bool ignoreOrdering_ = false;
  bool hidePanels_ = false;
  bool announcesWindowChanges_ = false;
  std::map<int, Subscriber> subscribers_;
  int nextSubscriber_ = 0;
  std::vector<ProcessID> activations_;
  int beeps_ = 0;
  std::vector<std::string> openedURLs_;
  std::vector<std::optional<WindowNumber>> activatedWindows_;
  PanelCapabilities capabilities_;
  std::size_t listReads_ = 0;
  // Posted work and subscriptions reach the desktop only while it exists.
  Liveness life_;
};

}  // namespace nimbra::sim

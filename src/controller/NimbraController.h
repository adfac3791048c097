#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controller/ControllerProperty.h"
#include "hotkey/GlobalHotkey.h"
#include "model/AppChoice.h"
#include "model/BackdropConfiguration.h"
#include "model/BackdropMode.h"
#include "model/BackdropScreens.h"
#include "model/FrostTone.h"
#include "model/GlassDepth.h"
#include "model/Liveness.h"
#include "model/LocalizedText.h"
#include "model/NimbraBackdropStatus.h"
#include "model/NimbraPreset.h"
#include "model/Signal.h"
#include "model/TextKey.h"
#include "model/WindowTrackingMode.h"
#include "overlay/CompatibilityOverlayCoordinator.h"
#include "overlay/GlassNotice.h"
#include "overlay/OverlayCoordinator.h"
#include "overlay/StyleContext.h"
#include "platform/Platform.h"
#include "tracking/AccessibilityReader.h"
#include "tracking/FocusTransients.h"
#include "tracking/FrontWindowLocator.h"
#include "tracking/NimbraGeometrySampler.h"
#include "tracking/NimbraWindowChoice.h"
#include "tracking/NimbraWindowRaiser.h"

namespace nimbra {

struct ControllerOptions {
  // The program's identifier: names its settings domain and work queues.
  std::string identifier;
  // The earlier product's settings domain, copied from where ours lacks keys.
  std::string legacyDomain;
  // The interface's look for the backdrop's style; by default the desktop's
  // look with the automatic interface mode.
  StyleProvider style;
  // Receives the start-up lines (standard output by default).
  std::function<void(const std::string&)> printLine;
  // Receives diagnostics such as a failed shortcut (standard error by default).
  std::function<void(const std::string&)> logLine;

  static ControllerOptions defaults();
};

// The one object that holds what the user sees and changes about the
// backdrop, and the bookkeeping of the monitor loop. Main thread only.
//
// Published properties are announced on `changed` only when their value
// really changed, and only once the whole operation that changed them is
// done, so an observer always reads a consistent controller (a steady
// monitor pass announces nothing). Assigning a setting persists it and runs
// its change effect, usually a refresh().
class NimbraController : public std::enable_shared_from_this<NimbraController> {
 public:
  static constexpr int kMissingWindowTolerance = 19;
  static constexpr Duration kStationaryInterval = std::chrono::milliseconds(140);
  static constexpr double kMonitorTickSeconds = 1.0 / 30;
  static constexpr int kTicksPerStationaryPass = 5;
  // With a desktop that announces its changes, a still desktop with a
  // settled backdrop gets only this safety pass, for what the desktop might
  // not announce.
  static constexpr Duration kRestingPassInterval = std::chrono::seconds(2);
  // With such a desktop, the usual clock runs this long after the last
  // announced change before it may rest.
  static constexpr Duration kQuietBeforeSlowClock = std::chrono::seconds(1);
  // A moved window's cut-out is reshaped from the announcement, at most once
  // per frame at 60 Hz.
  static constexpr Duration kFrameInterval = std::chrono::microseconds(16667);
  static constexpr Duration kRestorationInterval = std::chrono::milliseconds(550);
  static constexpr std::size_t kMaxFocusWindows = 30;
  static constexpr const char* kInitialFeedback = textKey("Changes are saved automatically.");
  static constexpr const char* kLockedFeedback =
      textKey("Settings saved \u2014 focus stays locked on %@.");
  static constexpr const char* kUnlockedFeedback =
      textKey("Settings saved. Select another app window to preview.");

  // Builds a controller over `platform` with its settings loaded. Nothing is
  // started and nothing refreshes until start().
  static std::shared_ptr<NimbraController> create(
      const Platform& platform, ControllerOptions options = ControllerOptions::defaults());
  // The process's controller, once the program installed it.
  static std::shared_ptr<NimbraController> shared();
  static void setShared(std::shared_ptr<NimbraController> controller);

  ~NimbraController();
  NimbraController(const NimbraController&) = delete;
  NimbraController& operator=(const NimbraController&) = delete;

  Signal<ControllerProperty> changed;

  // --- Lifecycle
  void start();
  bool hasStarted() const { return hasStarted_; }

  // --- The monitor pass
  void refresh();
  void toggleEnabled();
  // The desktop restacked windows behind our back: the backdrop is put back
  // directly below the locked window (or in front, in compatibility mode).
  void recheckOrdering();
  // What the desktop can draw changed (a compositor started or stopped).
  void capabilitiesChanged();

  // --- Presets and applying
  void applyPreset(NimbraPreset preset);
  void applySettings();

  // --- The locked window
  void reloadFocusWindows();
  // Takes a copy: the choice may come from availableFocusWindows(), which
  // observers of the switch-on may reload.
  void selectFocusWindow(NimbraWindowChoice choice);
  void restoreLockedFocus(bool force);
  // A click on the backdrop: the locked window comes back to the front.
  void restoreFocusAfterClick() { restoreLockedFocus(false); }

  // --- Focus session
  void startSession(std::optional<std::int64_t> minutes = std::nullopt);
  void pauseSession();
  void resetSession();
  std::string sessionTimeLabel() const;

  // --- Application lists
  void updateRunningApps();
  void setIgnored(const std::string& bundleID, bool ignored);
  void setCompanion(const std::string& bundleID, bool companion);
  void ignoreCurrentApp();
  std::string currentAppName() const;
  bool currentAppIsIgnored() const;

  // --- Launch at login and the permission
  void updateLaunchAtLogin(bool enabled);
  void askForAccessibility();
  void openAccessibilitySettings();

  // --- Settings (assignments run their change effects)
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool value);
  NimbraPreset preset() const { return preset_; }
  void setPreset(NimbraPreset value);
  bool presetCustomized() const { return presetCustomized_; }
  void setPresetCustomized(bool value);
  double dimOpacity() const { return dimOpacity_; }
  void setDimOpacity(double value);
  BackdropMode backdropMode() const { return backdropMode_; }
  void setBackdropMode(BackdropMode value);
  const std::string& tintHex() const { return tintHex_; }
  void setTintHex(std::string value);
  double frostStrength() const { return frostStrength_; }
  void setFrostStrength(double value);
  FrostTone frostTone() const { return frostTone_; }
  void setFrostTone(FrostTone value);
  GlassDepth glassDepth() const { return glassDepth_; }
  void setGlassDepth(GlassDepth value);
  WindowTrackingMode trackingMode() const { return trackingMode_; }
  void setTrackingMode(WindowTrackingMode value);
  // The user's choice of mode. It is kept as chosen on a desktop where
  // stationary mode is unavailable, so that it holds again on one where it is.
  bool compatibilityMode() const { return compatibilityMode_; }
  void setCompatibilityMode(bool value);
  bool wholeAppFocus() const { return wholeAppFocus_; }
  void setWholeAppFocus(bool value);
  const std::set<std::string>& ignoredApps() const { return ignoredApps_; }
  void setIgnoredApps(std::set<std::string> value);
  const std::set<std::string>& companionApps() const { return companionApps_; }
  void setCompanionApps(std::set<std::string> value);
  // The user's "Animations" choice: the backdrop fades in and out. The
  // desktop's reduce-motion preference turns fades off whatever it says.
  bool animations() const { return animations_; }
  void setAnimations(bool value);
  // Whether fades run now: the choice, and the desktop not asking for less
  // motion.
  bool fadesEnabled() const;
  // Which screens get the backdrop, and whether one showing another
  // application full-screen is left clear.
  BackdropScreens backdropScreens() const { return backdropScreens_; }
  void setBackdropScreens(BackdropScreens value);
  bool leaveFullScreenClear() const { return leaveFullScreenClear_; }
  void setLeaveFullScreenClear(bool value);

  // --- Published state set by the controller
  NimbraBackdropStatus backdropStatus() const { return backdropStatus_; }
  const LocalizedText& applyFeedback() const { return applyFeedback_; }
  // The English key of what the desktop cannot draw of the glass; none when
  // it draws all of it.
  const std::optional<std::string>& glassNotice() const { return glassNotice_; }
  // Whether this desktop can keep the backdrop directly below the focus
  // window; when it cannot, the backdrop runs in compatibility mode.
  bool stationaryAvailable() const { return stationaryAvailable_; }
  // The mode the backdrop runs in: the user's choice, or compatibility mode
  // where the desktop offers no other.
  bool usesCompatibilityMode() const { return compatibilityMode_ || !stationaryAvailable_; }
  bool hotkeyAvailable() const { return hotkeyAvailable_; }
  const std::optional<NimbraWindowChoice>& pinnedWindow() const { return pinnedWindow_; }
  const std::vector<NimbraWindowChoice>& availableFocusWindows() const {
    return availableFocusWindows_;
  }
  bool hasAccessibility() const { return hasAccessibility_; }
  const std::vector<AppChoice>& runningApps() const { return runningApps_; }
  std::int64_t sessionRemaining() const { return sessionRemaining_; }
  bool sessionIsRunning() const { return sessionIsRunning_; }
  std::int64_t sessionDuration() const { return sessionDuration_; }
  bool launchAtLogin() const { return launchAtLogin_; }
  const std::optional<std::string>& loginError() const { return loginError_; }

  // --- Bookkeeping, readable for diagnostics and tests
  BackdropConfiguration backdropConfig() const;
  std::uint64_t sampleGeneration() const { return sampleGeneration_; }
  // Monitor passes run so far (a pass announces only what changed, so it is
  // counted here).
  std::uint64_t passCount() const { return passCount_; }
  bool geometryInFlight() const { return geometryInFlight_; }
  int missingWindowSamples() const { return missingWindowSamples_; }
  bool pinnedWindowUnavailable() const { return pinnedWindowUnavailable_; }
  const std::optional<RunningApp>& lastExternalApp() const { return lastExternalApp_; }
  OverlayCoordinator& renderer() { return *renderer_; }
  CompatibilityOverlayCoordinator& compatibilityRenderer() { return *compatibilityRenderer_; }
  SettingsStore& store() { return *store_; }

 private:
  struct Private {};

 public:
  NimbraController(Private, const Platform& platform, ControllerOptions options);

 private:
  // Construction
  void migrateLegacySettings();
  void loadSettings();

  // Publishing: a value that really changed is stored and its announcement
  // held until the outermost operation ends (see Batch).
  template <typename T>
  void publish(T& field, T value, ControllerProperty property) {
    if (field == value) return;
    field = std::move(value);
    announce(property);
  }
  void announce(ControllerProperty property);
  // Opened by every operation; the outermost one announces what changed.
  class Batch {
   public:
    explicit Batch(NimbraController& c) : c_(c) { ++c_.batchDepth_; }
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    NimbraController& c_;
  };
  void setLastExternalApp(std::optional<RunningApp> app);
  void persistSet(const char* key, const std::set<std::string>& values);
  void afterStyleChange();

  // The monitor pass and its branches
  enum class MonitorCadence { stationary, fast, resting };
  void startMonitorTimer(MonitorCadence cadence);
  void restartMonitorClock();
  // Something changed: passes run at the mode's usual rate again, and the
  // quiet second counts from now.
  void wakeMonitorClock();
  // Whether the clock may rest: an announcing desktop quiet for a second,
  // and nothing a later pass would still have to finish.
  bool mayRest() const;
  // A pass for a change the desktop announced, at most one per frame.
  void framePass();
  // After the mode the backdrop runs in changed: the other renderer takes
  // over on the next pass, and geometry reads in flight are dropped.
  void switchRenderers(bool clockChanges);
  void monitorTick();
  void windowsChanged();
  void screensChanged();
  bool isOwnApplication(const std::optional<RunningApp>& app) const;
  static bool isSafari(const RunningApp& app);
  void lockFrontWindow(const RunningApp& front, const WindowList& windows);
  void keepLockedWindowInFront(const NimbraWindowChoice& locked,
                               const std::optional<RunningApp>& front, bool ownFront, bool onScreen,
                               const WindowList& windows,
                               const std::vector<FocusTransients::Transient>& transients);
  void markUnavailable();
  // Which screens get the backdrop around `locked` (see ScreenChoice.h); empty
  // for every screen when the desktop does not say where the window is.
  std::vector<bool> screensWithBackdrop(const NimbraWindowChoice& locked, const WindowList& windows);
  void refreshCompatibility(ProcessID pid);
  std::vector<ProcessID> companionProcesses(ProcessID lockedPid);
  void finishCompatibility(std::uint64_t generation, ProcessID pid,
                           const NimbraGeometrySample& sample);
  void showSample(std::uint64_t generation, ProcessID pid, const NimbraGeometrySample& sample);
  std::optional<RunningApp> liveApplication(ProcessID pid);

  // Focus session
  void sessionTick();
  // Hands fadesEnabled() to both renderers.
  void applyAnimations();
  std::int64_t secondsUntilDeadline() const;

  // A task that runs `member` on this controller if it still exists.
  std::function<void()> whileAlive(void (NimbraController::*member)());
  // The same, run on a later turn of the main loop.
  std::function<void()> later(void (NimbraController::*member)());

  Platform platform_;
  ControllerOptions options_;
  int batchDepth_ = 0;
  std::vector<ControllerProperty> pending_;
  std::shared_ptr<SettingsStore> store_;
  FrontWindowLocator locator_;
  AccessibilityReader accessibility_;
  std::unique_ptr<OverlayCoordinator> renderer_;
  std::unique_ptr<CompatibilityOverlayCoordinator> compatibilityRenderer_;
  std::unique_ptr<NimbraGeometrySampler> geometrySampler_;
  bool geometryInFlight_ = false;
  // Where the locked window's own dialogs, menus and tooltips are, as the
  // last pass read them; the compatibility backdrop keeps them clear too.
  std::vector<Rect> transientRegions_;
  TimePoint lastStationaryUpdate_ = kDistantPast;
  std::uint64_t sampleGeneration_ = 0;
  std::uint64_t passCount_ = 0;
  bool isApplyingPreset_ = false;
  bool presetCustomized_ = false;
  std::optional<TimePoint> sessionDeadline_;
  NimbraBackdropStatus backdropStatus_ = NimbraBackdropStatus::paused;
  LocalizedText applyFeedback_{kInitialFeedback, std::nullopt};
  std::optional<std::string> glassNotice_;
  bool stationaryAvailable_ = true;
  bool hotkeyAvailable_ = false;
  std::unique_ptr<GlobalHotkey> hotkey_;
  TaskHandle monitorTimer_;
  MonitorCadence monitorCadence_ = MonitorCadence::stationary;
  TimePoint lastChange_ = kDistantPast;
  // Set while the clock's own pass runs, which is no change of anything.
  bool inClockPass_ = false;
  // The last pass asked to bring the locked window back in front; the
  // window manager's answer is checked by the next one.
  bool restorationPending_ = false;
  // Compatibility mode: the coalesced pass for announced moves, and whether
  // a move came while a geometry read was out (its answer is stale).
  TaskHandle framePass_;
  TimePoint lastFramePass_ = kDistantPast;
  bool readAgain_ = false;
  bool hasStarted_ = false;
  TaskHandle sessionTimer_;
  std::vector<Connection> observers_;
  std::optional<RunningApp> lastExternalApp_;
  int missingWindowSamples_ = 0;
  std::unique_ptr<NimbraWindowRaiser> windowRaiser_;
  TimePoint lastRestoration_ = kDistantPast;
  bool pinnedWindowUnavailable_ = false;
  std::optional<NimbraWindowChoice> pinnedWindow_;
  std::vector<NimbraWindowChoice> availableFocusWindows_;
  bool isEnabled_ = true;
  NimbraPreset preset_ = NimbraPreset::calm;
  double dimOpacity_ = 0.24;
  BackdropMode backdropMode_ = BackdropMode::frost;
  std::string tintHex_;
  double frostStrength_ = 0.76;
  FrostTone frostTone_ = FrostTone::automatic;
  GlassDepth glassDepth_ = GlassDepth::dense;
  WindowTrackingMode trackingMode_ = WindowTrackingMode::locked;
  bool compatibilityMode_ = false;
  bool wholeAppFocus_ = false;
  std::set<std::string> ignoredApps_;
  std::set<std::string> companionApps_;
  bool animations_ = true;
  BackdropScreens backdropScreens_ = BackdropScreens::every;
  bool leaveFullScreenClear_ = true;
  bool hasAccessibility_ = false;
  std::vector<AppChoice> runningApps_;
  std::int64_t sessionRemaining_ = 1500;
  bool sessionIsRunning_ = false;
  std::int64_t sessionDuration_ = 25;
  bool launchAtLogin_ = false;
  std::optional<std::string> loginError_;
  // Last, so that it ends before any member's destructor could call back.
  Liveness life_;
};

}  // namespace nimbra

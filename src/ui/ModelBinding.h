#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "appmodel/AppModel.h"
#include "controller/ControllerProperty.h"
#include "ui/ControllerSnapshot.h"

Q_DECLARE_METATYPE(nimbra::ControllerProperty)

namespace nimbra::ui {

// The one place where the core's announcements become Qt signals. Views own
// no state: they read the model (controller(), language(), ...) when a signal
// says something changed, and write through this object's setters or call
// the model's operations. Application thread only.
//
// Coalesced: announcements collect during a turn of the event loop; on the
// next turn each property that changed is signalled once, in the order first
// announced (controller properties, then language, appearance, updates).
//
// Compared: each signal's values are remembered as last signalled; a
// property whose value is back where it was, or never left (a steady monitor
// pass, a language assigned its current value), is not signalled.
//
// No echo guard: a write through a setter is signalled like any other
// change, to every view, the writer's included, since the panel and the
// settings window may show the same setting side by side. Views therefore
// set their widgets from the model under a signal blocker and compare before
// they write, so a value told back changes nothing.
class ModelBinding final : public QObject {
  Q_OBJECT

 public:
  explicit ModelBinding(AppModel& model, QObject* parent = nullptr);
  ~ModelBinding() override;
  ModelBinding(const ModelBinding&) = delete;
  ModelBinding& operator=(const ModelBinding&) = delete;

  AppModel& model() { return model_; }
  NimbraController& controller() { return model_.controller(); }
  NimbraLanguagePreferences& language() { return model_.language(); }
  NimbraAppearancePreferences& appearance() { return model_.appearance(); }
  NimbraUpdateManager& updates() { return model_.updates(); }

  // The settings widgets edit.
  void setIsEnabled(bool value);
  void setPreset(NimbraPreset value);
  void setDimOpacity(double value);
  void setBackdropMode(BackdropMode value);
  void setTintHex(std::string value);
  void setFrostStrength(double value);
  void setFrostTone(FrostTone value);
  void setGlassDepth(GlassDepth value);
  void setTrackingMode(WindowTrackingMode value);
  void setCompatibilityMode(bool value);
  void setWholeAppFocus(bool value);
  void setAnimations(bool value);
  void setBackdropScreens(BackdropScreens value);
  void setLeaveFullScreenClear(bool value);
  void setLaunchAtLogin(bool value);
  // Not guarded: a new language or look is signalled to every view, the
  // writer included, since each one re-renders in it.
  void setLanguage(NimbraLanguage value);
  void setAppearanceMode(NimbraAppearanceMode value);

 Q_SIGNALS:
  void controllerChanged(nimbra::ControllerProperty property);
  void languageChanged();
  // The appearance mode, or the desktop's look, changed.
  void appearanceChanged();
  void updatesChanged();

 private:
  // What the views were last told about the preferences and the updater.
  struct Shown {
    NimbraLanguage languageSelection;
    std::string languageCode;
    NimbraAppearanceMode appearanceMode;
    AppearanceName desktopAppearance;
    bool canCheckForUpdates;
    bool updaterStarted;
  };
  enum class Other { language, appearance, updates };

  Shown shownNow() const;
  void onController(ControllerProperty property);
  void onOther(Other what);
  template <typename Write>
  void writeController(Write write);
  void scheduleFlush();
  void flush();
  bool takeIfChanged(Other what);

  AppModel& model_;
  ControllerSnapshot controllerShown_;
  Shown shown_;
  std::vector<ControllerProperty> pendingController_;
  std::vector<Other> pendingOther_;
  bool flushScheduled_ = false;
  // Last, so that they disconnect before anything above goes.
  std::vector<Connection> connections_;
};

}  // namespace nimbra::ui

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
// Echo guard: a setter of this object marks the property it writes for the
// length of the call into the model. An announcement of that property during
// the call is not queued; the new value is recorded as already signalled, so
// the widget that wrote it (and shows it) is not told its own value back,
// even if the property was queued earlier in the turn. Other properties the
// write changes (a customised preset, the feedback line) are signalled as
// usual, and the same property changed by anything else, the model's own
// reaction on a later turn included, is signalled again. The guard is per
// property, not per receiver: a second view of the same setting is not told
// of the write either, and rereads the model when it is shown.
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

  // The settings widgets edit, each guarded against its echo.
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
  void writeController(ControllerProperty property, Write write);
  void scheduleFlush();
  void flush();
  bool takeIfChanged(Other what);

  AppModel& model_;
  ControllerSnapshot controllerShown_;
  Shown shown_;
  std::vector<ControllerProperty> pendingController_;
  std::vector<Other> pendingOther_;
  bool flushScheduled_ = false;
  // The property a setter is writing, whose announcement is its own echo.
  std::optional<ControllerProperty> writingController_;
  // Last, so that they disconnect before anything above goes.
  std::vector<Connection> connections_;
};

}  // namespace nimbra::ui

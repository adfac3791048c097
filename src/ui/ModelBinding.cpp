/*
 * Turns the model's change announcements into Qt signals that are coalesced and compared. The
 * constructor subscribes to the controller, the language, the appearance, the desktop's look and
 * the updater. Each handler records what changed in a pending list, without duplicates, and queues
 * at most one flush. flush empties the pending lists and checks each entry against the values last
 * signalled: controllerShown_ for controller properties, shown_ for the rest. It records the new
 * values and emits only for real changes. Setters write straight into the model, so their own
 * changes come back through this same path.
 */
#include "ui/ModelBinding.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace nimbra::ui {
namespace {

// Linear search keeps first-announced order and drops repeats: a property announced three times in
// one turn is flushed once. The lists hold at most one entry per property, so they stay short.
template <typename T>
void addOnce(std::vector<T>& list, T value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// controllerShown_ and shown_ start from the model as it stands, so the first flush signals only
// what differs from construction time. shownNow() reads model_ here, which works because model_ is
// declared before both snapshots.
ModelBinding::ModelBinding(AppModel& model, QObject* parent)
    : QObject(parent), model_(model), controllerShown_(model.controller()), shown_(shownNow()) {
  // Controller announcements name the property that changed. The other sources carry nothing, so
  // each maps onto an Other category that takeIfChanged compares as a group.
  connections_.push_back(
      model_.controller().changed.connect([this](ControllerProperty p) { onController(p); }));
  connections_.push_back(model_.language().changed.connect([this] { onOther(Other::language); }));
  connections_.push_back(
      model_.appearance().appearanceChanged.connect([this] { onOther(Other::appearance); }));
  // The desktop's own look matters to every view whose mode is automatic.
  connections_.push_back(model_.system().subscribe(SystemPreferencesEvent::appearanceChanged,
                                                   [this] { onOther(Other::appearance); }));
  connections_.push_back(model_.updates().changed.connect([this] { onOther(Other::updates); }));
}

ModelBinding::~ModelBinding() = default;

// Reads every compared value at once. takeIfChanged keeps only the pair that belongs to the
// category it is checking.
ModelBinding::Shown ModelBinding::shownNow() const {
  return Shown{model_.language().selection(),
               model_.language().effectiveCode(),
               model_.appearance().mode(),
               model_.appearance().desktopAppearance(),
               model_.updates().canCheckForUpdates(),
               model_.updates().isStarted()};
}

void ModelBinding::onController(ControllerProperty property) {
  addOnce(pendingController_, property);
  scheduleFlush();
}

void ModelBinding::onOther(Other what) {
  addOnce(pendingOther_, what);
  scheduleFlush();
}

template <typename Write>
void ModelBinding::writeController(Write write) {
  write(model_.controller());
}

// std::exchange returns the previous flag. If a flush is already queued, nothing more is posted: a
// language, an appearance and another language announcement in one turn cost one queued call, with
// pendingOther_ holding {language, appearance}.
void ModelBinding::scheduleFlush() {
  if (std::exchange(flushScheduled_, true)) return;
  // Queued on this object, so that it is dropped if the binding goes first.
  QMetaObject::invokeMethod(
      this, [this] { flush(); }, Qt::QueuedConnection);
}

// shown_ is overwritten with the current pair whether or not it differed. A value that went A to B
// and back to A between flushes therefore compares equal and is not signalled.
bool ModelBinding::takeIfChanged(Other what) {
  const Shown now = shownNow();
  bool changed = false;
  switch (what) {
    case Other::language:
      changed = now.languageSelection != shown_.languageSelection ||
                now.languageCode != shown_.languageCode;
      shown_.languageSelection = now.languageSelection;
      shown_.languageCode = now.languageCode;
      break;
    case Other::appearance:
      changed = now.appearanceMode != shown_.appearanceMode ||
                now.desktopAppearance != shown_.desktopAppearance;
      shown_.appearanceMode = now.appearanceMode;
      shown_.desktopAppearance = now.desktopAppearance;
      break;
    case Other::updates:
      changed = now.canCheckForUpdates != shown_.canCheckForUpdates ||
                now.updaterStarted != shown_.updaterStarted;
      shown_.canCheckForUpdates = now.canCheckForUpdates;
      shown_.updaterStarted = now.updaterStarted;
      break;
  }
  return changed;
}

void ModelBinding::flush() {
  // Cleared before any signal goes out. A slot that writes to the model during emission then
  // queues a fresh flush instead of finding the flag still set and being dropped.
  flushScheduled_ = false;
  // Taken first: a view that writes while being told starts the next round.
  const auto controller = std::exchange(pendingController_, {});
  const auto others = std::exchange(pendingOther_, {});
  // Controller properties go first, each in first-announced order, and a signal goes out only when
  // controllerShown_.refresh returns true for the controller's current state.
  for (ControllerProperty p : controller) {
    if (controllerShown_.refresh(p, model_.controller())) Q_EMIT controllerChanged(p);
  }
  // The language, appearance and updates categories follow, also in first-announced order, and
  // each is emitted only when takeIfChanged reports a difference.
  for (Other what : others) {
    if (!takeIfChanged(what)) continue;
    switch (what) {
      case Other::language:
        Q_EMIT languageChanged();
        break;
      case Other::appearance:
        Q_EMIT appearanceChanged();
        break;
      case Other::updates:
        Q_EMIT updatesChanged();
        break;
    }
  }
}

// Every controller setter passes through writeController, so each controller write takes one
// route. The resulting announcement returns through onController and the queued flush.
void ModelBinding::setIsEnabled(bool value) {
  writeController([&](auto& c) { c.setIsEnabled(value); });
}
void ModelBinding::setPreset(NimbraPreset value) {
  writeController([&](auto& c) { c.setPreset(value); });
}
void ModelBinding::setDimOpacity(double value) {
  writeController([&](auto& c) { c.setDimOpacity(value); });
}
void ModelBinding::setBackdropMode(BackdropMode value) {
  writeController([&](auto& c) { c.setBackdropMode(value); });
}
void ModelBinding::setTintHex(std::string value) {
  writeController([&](auto& c) { c.setTintHex(std::move(value)); });
}
void ModelBinding::setFrostStrength(double value) {
  writeController([&](auto& c) { c.setFrostStrength(value); });
}
void ModelBinding::setFrostTone(FrostTone value) {
  writeController([&](auto& c) { c.setFrostTone(value); });
}
void ModelBinding::setGlassDepth(GlassDepth value) {
  writeController([&](auto& c) { c.setGlassDepth(value); });
}
void ModelBinding::setTrackingMode(WindowTrackingMode value) {
  writeController([&](auto& c) { c.setTrackingMode(value); });
}
void ModelBinding::setCompatibilityMode(bool value) {
  writeController([&](auto& c) { c.setCompatibilityMode(value); });
}
void ModelBinding::setWholeAppFocus(bool value) {
  writeController([&](auto& c) { c.setWholeAppFocus(value); });
}
void ModelBinding::setAnimations(bool value) {
  writeController([&](auto& c) { c.setAnimations(value); });
}
void ModelBinding::setBackdropScreens(BackdropScreens value) {
  writeController([&](auto& c) { c.setBackdropScreens(value); });
}
void ModelBinding::setLeaveFullScreenClear(bool value) {
  writeController([&](auto& c) { c.setLeaveFullScreenClear(value); });
}
// Unlike the other setters, this calls the controller's updateLaunchAtLogin instead of a
// same-named setter.
void ModelBinding::setLaunchAtLogin(bool value) {
  writeController([&](auto& c) { c.updateLaunchAtLogin(value); });
}
// A new language or look re-renders every view, the one that chose it too:
// no echo guard here.
void ModelBinding::setLanguage(NimbraLanguage value) { model_.language().setSelection(value); }
// The new mode comes back through the appearance announcement and is compared with the desktop's
// look in takeIfChanged.
void ModelBinding::setAppearanceMode(NimbraAppearanceMode value) {
  model_.appearance().setMode(value);
}

}  // namespace nimbra::ui

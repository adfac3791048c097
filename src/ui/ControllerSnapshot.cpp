/*
 * Keeps a copy of every published controller value and reports, per property, whether a fresh read
 * changed it. The constructor fills every field through refresh. Later announcements call refresh
 * for a single property. take() does the compare-and-store that every case shares.
 */
#include "ui/ControllerSnapshot.h"

namespace nimbra::ui {
namespace {

// Needs Field comparable with and assignable from Value. When they are equal it returns false and
// leaves the field untouched, so an unchanged value is not reported.
template <typename Field, typename Value>
bool take(Field& field, const Value& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// Built once on first call (function-local static initialisation is thread-safe). It relies on the
// enumeration running from 0 without gaps; a property placed after stationaryAvailable would be
// left out.
const std::vector<ControllerProperty>& ControllerSnapshot::allProperties() {
  // The switch in refresh() names every property (the compiler checks it);
  // this list follows the enumeration up to its last one.
  static const std::vector<ControllerProperty> all = [] {
    std::vector<ControllerProperty> list;
    for (int i = 0; i <= static_cast<int>(ControllerProperty::stationaryAvailable); ++i) {
      list.push_back(static_cast<ControllerProperty>(i));
    }
    return list;
  }();
  return all;
}

ControllerSnapshot::ControllerSnapshot(const NimbraController& controller) {
  // The results are discarded: the fields start at their defaults, so here they would only say
  // whether a value differs from its default.
  for (ControllerProperty p : allProperties()) refresh(p, controller);
}

bool ControllerSnapshot::refresh(ControllerProperty property, const NimbraController& c) {
  using P = ControllerProperty;
  // Each case reads one controller getter into its field and compares with that type's operator==.
  switch (property) {
    case P::presetCustomized:
      return take(presetCustomized_, c.presetCustomized());
    case P::backdropStatus:
      return take(backdropStatus_, c.backdropStatus());
    case P::applyFeedback:
      return take(applyFeedback_, c.applyFeedback());
    case P::hotkeyAvailable:
      return take(hotkeyAvailable_, c.hotkeyAvailable());
    case P::pinnedWindow:
      return take(pinnedWindow_, c.pinnedWindow());
    case P::availableFocusWindows:
      // Whole vectors are compared with the defaulted NimbraWindowChoice equality, so a reordered
      // list counts as a change.
      return take(availableFocusWindows_, c.availableFocusWindows());
    case P::isEnabled:
      return take(isEnabled_, c.isEnabled());
    case P::preset:
      return take(preset_, c.preset());
    case P::dimOpacity:
      // A NaN opacity never equals itself, so it would report a change on every refresh.
      return take(dimOpacity_, c.dimOpacity());
    case P::backdropMode:
      return take(backdropMode_, c.backdropMode());
    case P::tintHex:
      return take(tintHex_, c.tintHex());
    case P::frostStrength:
      return take(frostStrength_, c.frostStrength());
    case P::frostTone:
      return take(frostTone_, c.frostTone());
    case P::glassDepth:
      return take(glassDepth_, c.glassDepth());
    case P::trackingMode:
      return take(trackingMode_, c.trackingMode());
    case P::compatibilityMode:
      return take(compatibilityMode_, c.compatibilityMode());
    case P::wholeAppFocus:
      return take(wholeAppFocus_, c.wholeAppFocus());
    case P::ignoredApps:
      return take(ignoredApps_, c.ignoredApps());
    case P::companionApps:
      return take(companionApps_, c.companionApps());
    case P::animations:
      return take(animations_, c.animations());
    case P::backdropScreens:
      return take(backdropScreens_, c.backdropScreens());
    case P::leaveFullScreenClear:
      return take(leaveFullScreenClear_, c.leaveFullScreenClear());
    case P::hasAccessibility:
      return take(hasAccessibility_, c.hasAccessibility());
    case P::runningApps:
      return take(runningApps_, c.runningApps());
    case P::sessionRemaining:
      return take(sessionRemaining_, c.sessionRemaining());
    case P::sessionIsRunning:
      return take(sessionIsRunning_, c.sessionIsRunning());
    case P::sessionDuration:
      return take(sessionDuration_, c.sessionDuration());
    case P::launchAtLogin:
      return take(launchAtLogin_, c.launchAtLogin());
    case P::loginError:
      return take(loginError_, c.loginError());
    case P::currentApp:
      // The field named currentApp takes the controller's lastExternalApp.
      return take(currentApp_, c.lastExternalApp());
    case P::glassNotice:
      return take(glassNotice_, c.glassNotice());
    case P::stationaryAvailable:
      return take(stationaryAvailable_, c.stationaryAvailable());
  }
  // A value outside the enumeration: nothing to compare, so pass it on.
  return true;
}

}  // namespace nimbra::ui

#pragma once

#include <string>


namespace nimbra {

// What the backdrop renderers need to know about the interface's look, read
// each time they build a style. The appearance preferences implement it over
// the desktop's effective appearance; tests implement it with fixed values.
//
// The style signature a renderer caches is
//   cacheKey + ":" + effectiveAppearanceName() + ":" + interfaceModeRaw()
// so a change of the desktop's light/dark look or of the user's mode restyles
// the panels even when the backdrop configuration did not change.
class AppearanceContext {
 public:
  virtual ~AppearanceContext() = default;

  // The program's effective appearance by name: "NSAppearanceNameAqua" or
  // "NSAppearanceNameDarkAqua" (appearanceNameText).
  virtual std::string effectiveAppearanceName() const = 0;

  // The user's interface appearance mode as stored: "Automatic", "Light" or
  // "Dark".
  virtual std::string interfaceModeRaw() const = 0;

};

}  // namespace nimbra

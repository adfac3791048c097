#pragma once

// What one set of screenshots shows: a look, a language and, for finding
// layouts that cannot hold longer texts, the pseudo-language.

#include <QString>
#include <vector>

#include "PseudoLanguage.h"
#include "appmodel/AppModel.h"
#include "backends/sim/SimDesktop.h"

namespace nimbra::ui {

struct ScreenshotLook {
  QString name;  // the pictures' file names begin with it
  NimbraAppearanceMode mode = NimbraAppearanceMode::light;
  NimbraLanguage language = NimbraLanguage::english;
  bool pseudo = false;
  bool compatibility = false;  // the settings pages with compatibility mode on
  // A desktop that cannot keep the backdrop below a window (a tiling
  // Wayland desktop): stationary mode shown as unavailable.
  bool stationaryUnavailable = false;
};

// What the look's desktop can do, set before the model starts on it.
inline void applyDesktop(sim::SimDesktop& desktop, const ScreenshotLook& look) {
  if (!look.stationaryUnavailable) return;
  PanelCapabilities capabilities;
  capabilities.ordersBelowWindows = false;
  desktop.setCapabilities(capabilities);
}

inline void applyLook(AppModel& model, const ScreenshotLook& look) {
  model.appearance().setMode(look.mode);
  model.language().setSelection(look.language);
  if (look.pseudo) {
    model.language().setLookupFilter(
        [](const std::string&, const std::string& text) { return pseudoText(text); });
  }
}

}  // namespace nimbra::ui

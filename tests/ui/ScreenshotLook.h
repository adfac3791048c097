#pragma once

// What one set of screenshots shows: a look, a language and, for finding
// layouts that cannot hold longer texts, the pseudo-language.

#include <QString>
#include <vector>

#include "PseudoLanguage.h"
#include "appmodel/AppModel.h"

namespace nimbra::ui {

struct ScreenshotLook {
  QString name;  // the pictures' file names begin with it
  NimbraAppearanceMode mode = NimbraAppearanceMode::light;
  NimbraLanguage language = NimbraLanguage::english;
  bool pseudo = false;
  bool compatibility = false;  // the settings pages with compatibility mode on
};

inline void applyLook(AppModel& model, const ScreenshotLook& look) {
  model.appearance().setMode(look.mode);
  model.language().setSelection(look.language);
  if (look.pseudo) {
    model.language().setLookupFilter(
        [](const std::string&, const std::string& text) { return pseudoText(text); });
  }
}

}  // namespace nimbra::ui

/*
 * Holds the settings window's selected page and turns any index into one of the four pages it
 * names.
 */
#include "ui/settings/SettingsNavigation.h"

namespace nimbra::ui {

void SettingsNavigation::setSelection(int page) {
  // Choosing the page already shown emits nothing, so nothing listening redraws or scrolls.
  if (page == selection_) return;
  selection_ = page;
  Q_EMIT selectionChanged(page);
}

SettingsNavigation::Page SettingsNavigation::pageFor(int index) {
  switch (index) {
    case general:
      return general;
    case appearance:
      return appearance;
    case applications:
      return applications;
    default:
      return about;
  }
}

}  // namespace nimbra::ui

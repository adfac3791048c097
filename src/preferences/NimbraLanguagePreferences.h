#pragma once

#include <unicode/locid.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/Liveness.h"
#include "model/Signal.h"
#include "platform/MainLoop.h"
#include "platform/SettingsStore.h"
#include "platform/SystemPreferences.h"
#include "preferences/NimbraLanguage.h"
#include "preferences/StringsCatalog.h"

namespace nimbra {

// The interface language: the user's choice, the language actually in force
// and the one lookup every visible text passes through. Main thread only.
//
// `changed` fires after every assignment of the selection, and when the
// system's languages change while the selection is automatic; observers then
// read effectiveCode() again (a view tree rebuilds when it differs).
class NimbraLanguagePreferences {
 public:
  static constexpr const char* kStorageKey = "nimbra-interface-language-v1";

  // `store` is the program's own settings domain; null when it could not be
  // opened (the choice then lives for this run only).
  NimbraLanguagePreferences(std::shared_ptr<SettingsStore> store, SystemPreferences& system,
                            MainLoop& loop, StringsCatalog strings);
  NimbraLanguagePreferences(const NimbraLanguagePreferences&) = delete;
  NimbraLanguagePreferences& operator=(const NimbraLanguagePreferences&) = delete;

  NimbraLanguage selection() const { return selection_; }
  // Stores the code on every assignment, the same value included.
  void setSelection(NimbraLanguage language);

  // The language in force; never "auto".
  std::string effectiveCode() const;
  // The ICU locale of effectiveCode() (for collation, number and date forms).
  icu::Locale locale() const;
  TextDirection direction() const;

  // The text to show for an English key.
  std::string localized(const std::string& key) const;
  // localized(key) with `argument` in place of its "%@" (see formatText).
  std::string formatted(const std::string& key, std::string_view argument) const;

  // Sees every lookup and returns the text to show instead of `text`. The
  // program has none; the key inventory's check records the keys with one and
  // the screenshots' pseudo-language lengthens every text with one.
  using LookupFilter = std::function<std::string(const std::string& key, std::string text)>;
  void setLookupFilter(LookupFilter filter) { filter_ = std::move(filter); }

  Signal<> changed;

 private:
  void onLocaleChanged();

  std::shared_ptr<SettingsStore> store_;
  SystemPreferences& system_;
  MainLoop& loop_;
  mutable StringsCatalog strings_;
  LookupFilter filter_;
  NimbraLanguage selection_ = NimbraLanguage::automatic;
  Connection localeObserver_;
  // Tasks posted to the main loop run only while the object lives.
  Liveness life_;
};

}  // namespace nimbra

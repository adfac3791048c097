/*
 * Keeps the user's language choice in the settings store and resolves it against the system's
 * preferred languages when it is automatic. Every text lookup is routed through the strings
 * catalog and an optional filter. Each accessor recomputes effectiveCode(), so a change of
 * selection or of the system languages shows on the next call, and `changed` tells observers to
 * call again.
 */
#include "preferences/NimbraLanguagePreferences.h"

#include "preferences/TextFormat.h"

namespace nimbra {

NimbraLanguagePreferences::NimbraLanguagePreferences(std::shared_ptr<SettingsStore> store,
                                                     SystemPreferences& system, MainLoop& loop,
                                                     StringsCatalog strings)
    : store_(std::move(store)), system_(system), loop_(loop), strings_(std::move(strings)) {
  // An unknown stored code reads as automatic and is left in place: it is
  // replaced only when the user picks a language.
  if (store_) {
    if (auto stored = store_->textValue(kStorageKey)) {
      selection_ = parseLanguageCode(*stored).value_or(NimbraLanguage::automatic);
    }
  }
  // The system's notice is not handled on the spot. It is posted to the main loop, and the guard
  // drops the task if this object is gone by the time it runs.
  localeObserver_ = system_.subscribe(SystemPreferencesEvent::localeChanged, [this] {
    loop_.post(life_.guard([this] { onLocaleChanged(); }));
  });
}

void NimbraLanguagePreferences::setSelection(NimbraLanguage language) {
  selection_ = language;
  // Observers run before the store is written, but they already see the new selection.
  changed.emit();
  if (store_) store_->set(kStorageKey, std::string(languageCode(language)));
}

std::string NimbraLanguagePreferences::effectiveCode() const {
  if (selection_ != NimbraLanguage::automatic) return std::string(languageCode(selection_));
  return effectiveLanguageCode(selection_, system_.preferredLanguages());
}

icu::Locale NimbraLanguagePreferences::locale() const {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(effectiveCode(), status);
  // A tag that ICU rejects falls back to English.
  if (U_FAILURE(status)) return icu::Locale::getEnglish();
  return locale;
}

TextDirection NimbraLanguagePreferences::direction() const {
  return directionForCode(effectiveCode());
}

std::string NimbraLanguagePreferences::localized(const std::string& key) const {
  std::string text = strings_.lookup(effectiveCode(), key);
  return filter_ ? filter_(key, std::move(text)) : text;
}

std::string NimbraLanguagePreferences::formatted(const std::string& key,
                                                 std::string_view argument) const {
  return formatText(localized(key), argument);
}

void NimbraLanguagePreferences::onLocaleChanged() {
  // A fixed choice does not depend on the system's languages.
  if (selection_ == NimbraLanguage::automatic) changed.emit();
}

}  // namespace nimbra

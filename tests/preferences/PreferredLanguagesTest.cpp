/*
 * Tests preferredLanguagesFromEnvironment. It builds the preferred language list from locale
 * variables, read through an injected reader rather than the process environment.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "preferences/PreferredLanguages.h"

namespace nimbra {
namespace {

// Moves the map into the lambda so the reader owns its values. An absent name reads as nullopt, as
// an unset variable would.
EnvironmentReader environmentOf(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

struct EnvironmentCase {
  const char* name;
  // Variables to define; any name not in the map reads as unset.
  std::map<std::string, std::string> environment;
  std::vector<std::string> expected;
};
void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class PreferredLanguagesTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(PreferredLanguagesTest, ReadsTheLocaleVariables) {
  EXPECT_EQ(preferredLanguagesFromEnvironment(environmentOf(GetParam().environment)),
            GetParam().expected);
}

// The encoding after "." and the modifier after "@" are dropped. LANGUAGE entries come first, then
// the single value of LC_ALL, else LC_MESSAGES, else LANG; an empty variable is skipped. C and
// POSIX add nothing, but LANGUAGE still counts under LC_ALL=C. Empty list entries and repeats are
// dropped, so ":da::da:" with LANG da gives one "da".
INSTANTIATE_TEST_SUITE_P(
    Environments, PreferredLanguagesTest,
    testing::Values(
        EnvironmentCase{"Nothing", {}, {}},
        EnvironmentCase{"LangWithEncoding", {{"LANG", "pt_BR.UTF-8"}}, {"pt_BR"}},
        EnvironmentCase{"ModifierStripped", {{"LANG", "de_DE@euro"}}, {"de_DE"}},
        EnvironmentCase{"EncodingAndModifier", {{"LANG", "de_DE.ISO-8859-15@euro"}}, {"de_DE"}},
        EnvironmentCase{"LanguageListFirst",
                        {{"LANGUAGE", "da:fr_FR"}, {"LANG", "en_US.UTF-8"}},
                        {"da", "fr_FR", "en_US"}},
        EnvironmentCase{"LcAllOverridesTheRest",
                        {{"LC_ALL", "ar_SA.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}},
                        {"ar_SA"}},
        EnvironmentCase{
            "LcMessagesOverLang", {{"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, {"fr_FR"}},
        EnvironmentCase{"EmptyLcAllIgnored", {{"LC_ALL", ""}, {"LANG", "es_ES"}}, {"es_ES"}},
        EnvironmentCase{
            "CAndPosixMeanNoPreference", {{"LANGUAGE", "C:POSIX"}, {"LANG", "C.UTF-8"}}, {}},
        EnvironmentCase{"CInForceStillKeepsLanguageList",
                        {{"LANGUAGE", "fr"}, {"LC_ALL", "C"}, {"LANG", "de_DE"}},
                        {"fr"}},
        EnvironmentCase{"EmptyListEntriesAndDuplicates",
                        {{"LANGUAGE", ":da::da:"}, {"LANG", "da.UTF-8"}},
                        {"da"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nimbra

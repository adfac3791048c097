/*
 * Tests two text-format functions through tables of cases. formatText puts one text argument into
 * a translated format string. formatFault decides whether a translation keeps the same
 * placeholders as its key, returning a message when it does not. PrintTo and the name lambdas
 * label each case by its name.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "preferences/TextFormat.h"

namespace nimbra {
namespace {

struct FormatCase {
  const char* name;
  const char* format;
  const char* argument;
  const char* expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class TextFormatTest : public testing::TestWithParam<FormatCase> {};

// Across the cases, only the first %@ or %1$@ is replaced and %% becomes %. Any other directive
// (%n, %s, %d, a width) is copied through literally. The argument is inserted verbatim and never
// scanned as a format.
TEST_P(TextFormatTest, SubstitutesOnlyTheOneTextArgument) {
  EXPECT_EQ(formatText(GetParam().format, GetParam().argument), GetParam().expected);
}

// PercentEscapeBeforeAt shows the order of scanning: in "%%@" the %% is taken first and becomes %,
// which leaves a bare @ and so gives "%@" with no substitution.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextFormatTest,
    testing::Values(FormatCase{"Plain", "Version %@ · Linux (X11)", "0.5.10",
                               "Version 0.5.10 · Linux (X11)"},
                    FormatCase{"NoPlaceholder", "Applied.", "x", "Applied."},
                    FormatCase{"PercentEscape", "100%% of %@", "you", "100% of you"},
                    FormatCase{"PercentEscapeBeforeAt", "%%@", "x", "%@"},
                    FormatCase{"Positional", "%1$@ først", "Dansk", "Dansk først"},
                    FormatCase{"SecondPlaceholderStays", "%@ and %@", "one", "one and %@"},
                    FormatCase{"WriteDirectiveStays", "%n%@", "x", "%nx"},
                    FormatCase{"StringDirectiveStays", "%s %d %x %p", "x", "%s %d %x %p"},
                    FormatCase{"WidthDirectiveStays", "%999999999@", "x", "%999999999@"},
                    FormatCase{"LonePercentAtEnd", "50%", "x", "50%"},
                    FormatCase{"ArgumentIsNotAFormat", "[%@]", "%n%s%@%%", "[%n%s%@%%]"},
                    FormatCase{"EmptyFormat", "", "x", ""}),
    [](const auto& info) { return info.param.name; });

// Marks whether formatFault should accept the translation for the key.
struct TranslationCase {
  const char* name;
  const char* key;
  const char* translation;
  bool accepted;
};
void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }

class FormatFaultTest : public testing::TestWithParam<TranslationCase> {};

TEST_P(FormatFaultTest, AcceptsOnlyTheKeysValuesAndPercentSigns) {
  const auto fault = formatFault(GetParam().key, GetParam().translation);
  // fault is empty when the translation is accepted; otherwise its message is printed on failure.
  EXPECT_EQ(!fault.has_value(), GetParam().accepted) << fault.value_or("accepted");
}

// A translation passes when it has as many %@ as its key (0, 1 or 2) and otherwise only plain % or
// %%. ValueDoubled shows the count must match, not just appear. %s, %1$@, %n and widths are
// refused even where formatText would leave them alone.
INSTANTIATE_TEST_SUITE_P(
    Translations, FormatFaultTest,
    testing::Values(TranslationCase{"SameValue", "Ignore %@", "Ignorer %@", true},
                    TranslationCase{"ValueMoved", "%@ tint", "Teinte %@", true},
                    TranslationCase{"TwoValues", "%@ · %@", "%@ – %@", true},
                    TranslationCase{"PercentSign", "%@%", "%@ %", true},
                    TranslationCase{"PlainPercentInText", "At 0% the color", "À 0 % la couleur",
                                    true},
                    TranslationCase{"EscapedPercent", "%@ min", "%@ min (100%%)", true},
                    TranslationCase{"ValueLost", "Ignore %@", "Ignorer", false},
                    TranslationCase{"ValueAdded", "Refresh", "Actualiser %@", false},
                    TranslationCase{"ValueDoubled", "Ignore %@", "%@ ignorer %@", false},
                    TranslationCase{"PrintfString", "Ignore %@", "Ignorer %s", false},
                    TranslationCase{"PositionalValue", "Ignore %@", "Ignorer %1$@", false},
                    TranslationCase{"WriteDirective", "Refresh", "%n", false},
                    TranslationCase{"WidthBeforeValue", "Ignore %@", "%10@", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nimbra

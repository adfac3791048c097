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

TEST_P(TextFormatTest, SubstitutesOnlyTheOneTextArgument) {
  EXPECT_EQ(formatText(GetParam().format, GetParam().argument), GetParam().expected);
}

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

}  // namespace
}  // namespace nimbra

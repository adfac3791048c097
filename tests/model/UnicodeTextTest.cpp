#include "model/UnicodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbra {
namespace {

struct TrimCase {
  const char* name;
  std::string in;
  std::string out;
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class TrimmedTitleTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimmedTitleTest, Trims) { EXPECT_EQ(std::string(trimmedWhiteSpace(GetParam().in)), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimmedTitleTest,
    testing::Values(TrimCase{"Untouched", "Report", "Report"},
                    TrimCase{"BlanksAndLineBreak", "  Report.txt\n", "Report.txt"},
                    TrimCase{"InnerSpaceKept", "\tMy  Report\r\n", "My  Report"},
                    TrimCase{"UnicodeSpaces", "\u3000\u00a0Bericht\u2028\u0085", "Bericht"},
                    TrimCase{"OnlyWhiteSpace", " \n\t\u2003", ""}, TrimCase{"Empty", "", ""},
                    TrimCase{"NonSpaceUnicodeKept", "\u00e9t\u00e9", "\u00e9t\u00e9"},
                    // Broken UTF-8 is shown as it is, not cut or dropped.
                    TrimCase{"InvalidBytesKept",
                             " \xff"
                             "abc\xc3 ",
                             "\xff"
                             "abc\xc3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra

#include "model/UnicodeText.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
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

// The white space the trim knows by heart is ICU's White_Space property, code
// point for code point.
TEST(TrimmedWhiteSpaceTest, TrimsExactlyUnicodesWhiteSpace) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    const std::string_view text(reinterpret_cast<const char*>(bytes),
                                static_cast<std::size_t>(length));
    ASSERT_EQ(trimmedWhiteSpace(text).empty(), u_isUWhiteSpace(c) != 0) << "U+" << std::hex << c;
  }
}

}  // namespace
}  // namespace nimbra

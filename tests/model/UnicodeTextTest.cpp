/*
 * Checks the UnicodeText helpers that prepare outside text for display. trimmedWhiteSpace cuts
 * leading and trailing Unicode white space but keeps inner spaces and broken bytes, and an
 * exhaustive loop ties its idea of white space to ICU's White_Space property. withoutCutCharacter
 * drops only an incomplete UTF-8 sequence at the very end. printableText and displayableText are
 * checked on hostile titles. The first escapes control characters for a terminal, the second drops
 * them or turns them into blanks for a label, and both replace invalid UTF-8 with U+FFFD.
 */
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

// The trimmed view is copied into a std::string, so a failure prints readable text.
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
  // Every code point outside the surrogate range, 1,112,064 in all, is encoded on its own;
  // surrogates are skipped because they have no valid UTF-8 form. A text of one code point must
  // trim to empty exactly when that code point is white space. ASSERT_EQ stops at the first
  // mismatch and prints it in hex, so a wrong range reports only once.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // U8_APPEND_UNSAFE writes without a capacity check and advances length, so the buffer is sized
    // for the longest encoding.
    U8_APPEND_UNSAFE(bytes, length, c);
    const std::string_view text(reinterpret_cast<const char*>(bytes),
                                static_cast<std::size_t>(length));
    ASSERT_EQ(trimmedWhiteSpace(text).empty(), u_isUWhiteSpace(c) != 0) << "U+" << std::hex << c;
  }
}


// Only a lead byte whose sequence the end of the string cuts short is dropped, together with the
// continuation bytes that follow it. Lone continuation bytes and bytes never valid in UTF-8 stay,
// because they are not a cut character, and a complete four-byte sequence is left alone.
TEST(WithoutCutCharacterTest, DropsOnlyACharacterTheEndCutsShort) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"", ""},
      {"\u00e9t\u00e9", "\u00e9t\u00e9"},
      {"t\xc3", "t"},                        // é without its second byte
      {"t\xe2\x80", "t"},                    // — without its last byte
      {"t\xf0\x9f\x98", "t"},                // an emoji without its last byte
      {"t\xf0\x9f\x98\x80", "t\xf0\x9f\x98\x80"},
      {"t\x80", "t\x80"},                    // a stray continuation byte stays
      {"t\xff", "t\xff"},                    // so does a byte that is never UTF-8
      {"\x80\x80\x80\x80\x80", "\x80\x80\x80\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(withoutCutCharacter(c.in)), c.out) << c.in;
}

// Titles and names other programs choose, as a terminal (printableText) and
// a label (displayableText) get them.
struct HostileCase {
  const char* name;
  std::string in;
  std::string printed;
  std::string shown;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileTextTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileTextTest, IsEscapedForTerminalsAndCleanedForLabels) {
  const auto& c = GetParam();
  // Besides the exact expected text, the printed form must be valid UTF-8, contain no C0 control
  // byte and no DEL, and stay the same when printableText is applied to it again.
  const std::string printed = printableText(c.in);
  EXPECT_EQ(printed, c.printed);
  EXPECT_EQ(displayableText(c.in), c.shown);
  EXPECT_TRUE(isValidUtf8(printed));
  for (const char byte : printed) {
    const auto b = static_cast<unsigned char>(byte);
    // This byte scan cannot see C1 controls, which take two bytes in UTF-8; the expected strings
    // cover those.
    EXPECT_FALSE(b < 0x20 || b == 0x7F) << "a raw control byte " << int(b) << " in " << printed;
  }
  EXPECT_EQ(printableText(printed), printed) << "printing twice changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTextTest,
    testing::Values(
        HostileCase{"Ordinary", "notes.txt — Editor", "notes.txt — Editor", "notes.txt — Editor"},
        HostileCase{"BackslashesStay", R"(C:\temp\x41)", R"(C:\temp\x41)", R"(C:\temp\x41)"},
        HostileCase{"Colours", "\x1b[31mred\x1b[0m", R"(\e[31mred\e[0m)", "[31mred[0m"},
        HostileCase{"TerminalTitle", "\x1b]0;owned\x07x", R"(\e]0;owned\x07x)", "]0;ownedx"},
        HostileCase{"ForgedRow", "a\nb\r\nc\td", R"(a\nb\r\nc\td)", "a b  c d"},
        HostileCase{"Nul", std::string("a\0b", 3), R"(a\x00b)", "ab"},
        HostileCase{"Delete", "a\x7f"
                              "b",
                    R"(a\x7fb)", "ab"},
        HostileCase{"C1Csi", "a\u009b31mb\u0085c", R"(a\u009b31mb\u0085c)", "a31mb c"},
        HostileCase{"LineSeparator", "a\u2028b", R"(a\u2028b)", "a b"},
        HostileCase{"RightToLeftOverride", "abc\u202etxt.exe", R"(abc\u202etxt.exe)",
                    "abc\u202etxt.exe"},
        HostileCase{"InvalidUtf8", "a\xff"
                                   "b\xc3",
                    "a\ufffdb\ufffd", "a\ufffdb\ufffd"},
        HostileCase{"EncodedSurrogate", "\xed\xa0\x80", "\ufffd\ufffd\ufffd",
                    "\ufffd\ufffd\ufffd"},
        HostileCase{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra

/*
 * Tests the strings-table reader from two sides: parseStringsTable on raw bytes, and
 * readStringsTableFile on files in a scratch folder. The bytes may be UTF-8, UTF-8 with a
 * byte-order mark, or UTF-16 in either byte order. A parse either gives the whole table or fails
 * with a reason and the line of the fault, where 0 stands for the file as a whole. The parsed and
 * utf16 helpers build the inputs and unwrap the results. Parameterised cases cover each kind of
 * malformed input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "preferences/StringsTable.h"
#include "preferences/TempDir.h"

namespace nimbra {
namespace {

using namespace std::string_literals;

// Uses EXPECT rather than ASSERT because a helper that returns a value cannot hold an ASSERT. A
// failed parse is reported with its reason and gives an empty table, so the calling test carries
// on.
StringsTable parsed(std::string_view bytes) {
  auto table = parseStringsTable(bytes);
  // The ternary reads error() only when no value is present, since std::expected gives no error
  // alongside a value.
  EXPECT_TRUE(table.has_value()) << (table ? "" : table.error().reason);
  return table.value_or(StringsTable{});
}

// Encodes ASCII/BMP text (given as UTF-16 code units) with a byte-order mark.
std::string utf16(std::u16string_view text, bool bigEndian) {
  // The mark FE FF announces big-endian and FF FE little-endian, so the parser can choose the byte
  // order from the first two bytes.
  std::string out = bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s;
  for (char16_t unit : text) {
    // Splits each code unit into two bytes. For u'A' (0x0041), hi is 0x00 and lo is 0x41, so
    // little-endian output appends "\x41\x00".
    const auto hi = static_cast<char>(unit >> 8);
    const auto lo = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// Tested rules: keys and values may be bare words, a quoted string may span lines, and a lone
// "Same"; maps the key to itself. A repeated key keeps its last value. The size is 6 because the
// commented-out "Dark" is absent and "Twice" counts once.
TEST(StringsTableTest, ReadsEntriesCommentsAndLayout) {
  const auto table = parsed(R"(
/* A block comment with "quotes" and = signs; */
"Language" = "Sprog"; // a line comment
"Light"="Lys";
// "Dark" = "commented out";
"Multi
line" = "value
too";
unquoted_Key.1 = plain/value-2;
"Same";
"Twice" = "first";
"Twice" = "second";
)");
  EXPECT_EQ(table.at("Language"), "Sprog");
  EXPECT_EQ(table.at("Light"), "Lys");
  EXPECT_FALSE(table.contains("Dark"));
  EXPECT_EQ(table.at("Multi\nline"), "value\ntoo");
  EXPECT_EQ(table.at("unquoted_Key.1"), "plain/value-2");
  EXPECT_EQ(table.at("Same"), "Same");
  EXPECT_EQ(table.at("Twice"), "second");
  EXPECT_EQ(table.size(), 6u);
}

// Besides the C escapes, a \U escape may take fewer than four hex digits ("\U41" is A), and two
// surrogate escapes join into one code point. An unknown escape such as \q keeps only its letter.
// %% is left as it is, since formatting happens later.
TEST(StringsTableTest, DecodesEscapes) {
  const auto table = parsed(R"(
"quote" = "say \"hi\"";
"backslash" = "a\\b";
"controls" = "\n\t\r\a\b\f\v";
"apostrophe" = "it\'s";
"octal" = "\101\0";
"unicode" = "\U00e9\u2026";
"short" = "\U41";
"pair" = "\UD83D\UDE00";
"other" = "\q";
"format" = "%@ 100%%";
)");
  EXPECT_EQ(table.at("quote"), "say \"hi\"");
  EXPECT_EQ(table.at("backslash"), "a\\b");
  EXPECT_EQ(table.at("controls"), "\n\t\r\a\b\f\v");
  EXPECT_EQ(table.at("apostrophe"), "it's");
  // The s suffix keeps the trailing NUL in the expected string; a plain literal would end just
  // before it.
  EXPECT_EQ(table.at("octal"), "A\0"s);
  EXPECT_EQ(table.at("unicode"), "é…");
  EXPECT_EQ(table.at("short"), "A");
  EXPECT_EQ(table.at("pair"), "😀");
  EXPECT_EQ(table.at("other"), "q");
  EXPECT_EQ(table.at("format"), "%@ 100%%");
}

TEST(StringsTableTest, ReadsEveryEncodingWeShip) {
  const std::string entry = "\"Dark\" = \"Mørk\";";
  EXPECT_EQ(parsed(entry).at("Dark"), "Mørk");
  EXPECT_EQ(parsed("\xEF\xBB\xBF" + entry).at("Dark"), "Mørk");
  // The emoji sits in the u16string as a surrogate pair, so utf16 emits two code units for it and
  // the parser must join them.
  const std::u16string wide = u"/* c */ \"Dark\" = \"M\u00f8rk \U0001F600\";";
  EXPECT_EQ(parsed(utf16(wide, false)).at("Dark"), "Mørk 😀");
  EXPECT_EQ(parsed(utf16(wide, true)).at("Dark"), "Mørk 😀");
}

TEST(StringsTableTest, EmptyAndCommentOnlyTablesAreValid) {
  EXPECT_TRUE(parsed("").empty());
  EXPECT_TRUE(parsed("\xEF\xBB\xBF  /* nothing */ // yet\n").empty());
}

// One input that must be refused whole, named so failures print readably.
struct MalformedCase {
  const char* name;
  std::string bytes;
  std::size_t line;  // where the fault is reported; 0 for the whole file
};
// gtest prints the parameter through this overload, so a failing case shows its name rather than
// raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedTableTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTableTest, RejectsTheWholeTable) {
  auto table = parseStringsTable(GetParam().bytes);
  ASSERT_FALSE(table.has_value());
  EXPECT_FALSE(table.error().reason.empty());
  EXPECT_EQ(table.error().line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedTableTest,
    testing::Values(MalformedCase{"UnterminatedString", "\"a\" = \"b\";\n\"c\" = \"never closed;\n",
                                  2},
                    MalformedCase{"BackslashAtEnd", "\"a\" = \"b\\", 1},
                    MalformedCase{"UnterminatedComment", "\"a\" = \"b\";\n/* open", 2},
                    MalformedCase{"MissingSemicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", 2},
                    MalformedCase{"MissingValue", "\"a\" = ;", 1},
                    MalformedCase{"StrayCharacter", "\"a\" = \"b\"; }", 1},
                    MalformedCase{"TruncatedEntry", "\"a\" =", 1},
                    MalformedCase{"InvalidUtf8", "\"a\" = \"\xC3\x28\";", 1},
                    MalformedCase{"OverlongUtf8", "\n\"a\" = \"\xC0\xAF\";", 2},
                    MalformedCase{"Utf8Surrogate", "\"a\" = \"\xED\xA0\x80\";", 1},
                    MalformedCase{"TruncatedUtf8", "\"a\" = \"\xE2\x80", 1},
                    MalformedCase{"Utf16OddLength", "\xFF\xFE\"\0a"s, 0},
                    MalformedCase{"Utf16LoneHighSurrogate", "\xFF\xFE\"\0\x3D\xD8\"\0;\0"s, 1},
                    MalformedCase{"Utf16LoneLowSurrogate", "\xFE\xFF\xDC\x00"s, 1},
                    MalformedCase{"EscapeWithoutHexDigits", "\"a\" = \"\\Uzz\";", 1},
                    MalformedCase{"UnpairedSurrogateEscape", "\"a\" = \"\\UD83D x\";", 1},
                    MalformedCase{"LowSurrogateEscape", "\"a\" = \"\\UDE00\";", 1},
                    MalformedCase{"NulOutsideString", "\"a\" = \"b\";\0"s, 1},
                    MalformedCase{"TooLarge", std::string(kMaxStringsTableBytes + 1, ' '), 0}),
    [](const auto& info) { return info.param.name; });

TEST(StringsTableFileTest, ReadsARegularFile) {
  test::TempDir dir;
  auto table = readStringsTableFile(dir.write("ok.strings", "\"a\" = \"b\";"));
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->at("a"), "b");
}

// The same limit applies to files as to parsed bytes: a file one byte over it fails with the
// reason "table too large". A folder and a missing path simply fail.
TEST(StringsTableFileTest, RefusesFoldersMissingFilesAndHugeFiles) {
  test::TempDir dir;
  EXPECT_FALSE(readStringsTableFile(dir.path()).has_value());
  EXPECT_FALSE(readStringsTableFile(dir.path() / "missing.strings").has_value());
  const auto huge = dir.write("huge.strings", std::string(kMaxStringsTableBytes + 1, ' '));
  auto table = readStringsTableFile(huge);
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(table.error().reason, "table too large");
}

}  // namespace
}  // namespace nimbra

/*
 * Tests the strict Base64 decoder and the encoder. The standard vectors must decode and then
 * encode back to the same text. A parameterised suite lists texts that the strict decoder must
 * refuse with nullopt: missing or misplaced padding, whitespace, the URL-safe alphabet, non-ASCII
 * bytes, and padding that leaves unused bits set.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "updates/Base64.h"

namespace nimbra {
namespace {

// Turns decoded bytes into a string so they compare with the expected text.
std::string asText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Base64Test, DecodesAndEncodesTheStandardVectors) {
  // RFC 4648, section 10.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
  };
  for (const auto& [encoded, decoded] : vectors) {
    auto bytes = decodeBase64Strict(encoded);
    ASSERT_TRUE(bytes.has_value()) << encoded;
    EXPECT_EQ(asText(*bytes), decoded) << encoded;
    EXPECT_EQ(encodeBase64(*bytes), encoded) << "encoding gives the same text back";
  }
  // Covers the symbols + and /, which none of the vectors above contain.
  auto all = decodeBase64Strict("+/+/");
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, (std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}));
}

struct RejectCase {
  const char* name;
  const char* text;
};
// Makes gtest print the case name, not the raw text, in a failure.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class Base64RejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(Base64RejectTest, IsNotBase64) {
  EXPECT_EQ(decodeBase64Strict(GetParam().text), std::nullopt);
}

// Zh== and Zm9= have the right shape, but their last data character sets bits that the padding
// drops. Accepting them would let two texts decode to the same bytes.
INSTANTIATE_TEST_SUITE_P(
    NotBase64, Base64RejectTest,
    testing::Values(RejectCase{"MissingPadding", "Zg"}, RejectCase{"ShortGroup", "Zm9vY"},
                    RejectCase{"PaddingInTheMiddle", "Zg==Zm9v"}, RejectCase{"ThreePads", "Z==="},
                    RejectCase{"OnlyPads", "===="}, RejectCase{"PadBeforeData", "Zm=v"},
                    RejectCase{"Whitespace", "Zm9v Zm9v"}, RejectCase{"LineBreak", "Zm9v\nZm9v"},
                    RejectCase{"UrlSafeAlphabet", "-_-_"}, RejectCase{"NonAscii", "Zm9\xC3\xA9"},
                    RejectCase{"NonZeroPadBitsOne", "Zh=="},
                    RejectCase{"NonZeroPadBitsTwo", "Zm9="}, RejectCase{"Text", "not base64!"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nimbra

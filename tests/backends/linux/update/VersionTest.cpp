/*
 * Checks that Version::parse accepts only one to eight dot-separated decimal components, each
 * below 1000000000, and keeps the accepted text exactly as given. It also checks that versions
 * compare as numbers, component by component: a missing component counts as zero and leading zeros
 * are ignored, so "1.2" equals "1.2.0" and "010" equals "10".
 */
#include <gtest/gtest.h>

#include <compare>
#include <string>

#include "backends/linux/update/Version.h"

namespace nimbra::linux_update {
namespace {

TEST(VersionTest, ParsesOnlyDotSeparatedNumbers) {
  for (const char* good : {"0", "0.5.10", "1.2.3.4.5.6.7.8", "999999999.0"}) {
    const auto v = Version::parse(good);
    ASSERT_TRUE(v.has_value()) << good;
    EXPECT_EQ(v->text(), good);
  }
  // The rejected inputs cover empty components, signs, letters, spaces, hex and comma forms, a
  // ninth component, and a single component one past the largest accepted value.
  for (const char* bad : {"", ".", "1.", ".1", "1..2", "1.2a", "v1.2", "-1", "+1", "1 .2", " 1",
                          "1.2.3.4.5.6.7.8.9", "1000000000", "0x10", "1,2"}) {
    EXPECT_FALSE(Version::parse(bad).has_value()) << '"' << bad << '"';
  }
}

TEST(VersionTest, ComparesComponentByComponentAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering expected;
  };
  const Case cases[] = {
      {"0.5.10", "0.5.9", std::strong_ordering::greater},
      {"0.5.9", "0.5.10", std::strong_ordering::less},
      {"0.10", "0.9.9", std::strong_ordering::greater},
      {"1.2", "1.2.0", std::strong_ordering::equal},
      {"1.2.0.1", "1.2", std::strong_ordering::greater},
      {"010", "10", std::strong_ordering::equal},
      {"2", "10", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    // Every case string is valid under the rules above, so both optionals are dereferenced without
    // a check.
    EXPECT_EQ(*Version::parse(c.a) <=> *Version::parse(c.b), c.expected) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace nimbra::linux_update

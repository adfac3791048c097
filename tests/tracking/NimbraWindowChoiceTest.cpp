/*
 * Checks NimbraWindowChoice's value behaviour: each of its six fields takes part in equality, so
 * six one-field variants plus the base make seven set entries. Signed-zero sizes compare and hash
 * alike, and displayName joins app name and title, or gives the app name alone when the title is
 * empty.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "tracking/NimbraWindowChoice.h"

namespace nimbra {
namespace {

const NimbraWindowChoice kBase{12, 400, "Editor", "Notes", 800, 600};

TEST(NimbraWindowChoiceTest, EveryFieldTakesPartInEquality) {
  std::vector<NimbraWindowChoice> variants(6, kBase);
  variants[0].id = 13;
  variants[1].pid = 401;
  variants[2].appName = "Editor 2";
  variants[3].windowTitle = "Notes ";
  variants[4].width = 801;
  variants[5].height = 599;
  for (const auto& v : variants) EXPECT_NE(v, kBase);

  std::unordered_set<NimbraWindowChoice> set(variants.begin(), variants.end());
  set.insert(kBase);
  EXPECT_EQ(set.size(), 7u);
  EXPECT_TRUE(set.contains(NimbraWindowChoice(kBase)));
}

TEST(NimbraWindowChoiceTest, SignedZeroSizesAreEqualAndHashAlike) {
  NimbraWindowChoice positive = kBase;
  positive.width = 0.0;
  positive.height = 0.0;
  NimbraWindowChoice negative = kBase;
  negative.width = -0.0;
  negative.height = -0.0;
  ASSERT_EQ(positive, negative);
  // Equal values must hash alike for unordered containers, and 0.0 and -0.0 have different bit
  // patterns, so the hash cannot use the raw bits of the sizes as they are.
  EXPECT_EQ(std::hash<NimbraWindowChoice>{}(positive), std::hash<NimbraWindowChoice>{}(negative));
}

TEST(NimbraWindowChoiceTest, DisplayNameJoinsWithEmDash) {
  EXPECT_EQ(kBase.displayName(), "Editor \xE2\x80\x94 Notes");
  NimbraWindowChoice untitled = kBase;
  untitled.windowTitle.clear();
  EXPECT_EQ(untitled.displayName(), "Editor");
}

}  // namespace
}  // namespace nimbra

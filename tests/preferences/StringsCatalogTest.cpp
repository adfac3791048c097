/*
 * Tests StringsCatalog. A lookup reads <code>.lproj/Localizable.strings under a resources folder
 * and returns the key itself whenever no valid table holds a translation. The fixture writes a
 * Danish and a French table, and each test builds its own catalog and diagnostics stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "preferences/StringsCatalog.h"
#include "preferences/TempDir.h"

namespace nimbra {
namespace {

class StringsCatalogTest : public testing::Test {
 protected:
  // Each table holds only "Language", so other keys show what falling back looks like.
  StringsCatalogTest() {
    dir_.write("da.lproj/Localizable.strings", "\"Language\" = \"Sprog\";\n");
    dir_.write("fr.lproj/Localizable.strings", "\"Language\" = \"Langue\";\n");
  }

  test::TempDir dir_;
  std::ostringstream diagnostics_;
};

// A missing key, a language with no table ("en", "hi") and a missing table all give the key back
// with no diagnostic.
TEST_F(StringsCatalogTest, TranslatesKnownKeysAndShowsTheKeyOtherwise) {
  StringsCatalog catalog(dir_.path(), &diagnostics_);
  EXPECT_EQ(catalog.lookup("da", "Language"), "Sprog");
  EXPECT_EQ(catalog.lookup("da", "Not translated"), "Not translated");
  EXPECT_EQ(catalog.lookup("en", "Language"), "Language");  // no en.lproj
  EXPECT_EQ(catalog.lookup("hi", "Language"), "Language");
  EXPECT_TRUE(diagnostics_.str().empty()) << "a missing table is no fault";
}

// Lookups in different languages can be mixed freely, and returning to Danish gives its text
// again.
TEST_F(StringsCatalogTest, AChangeOfLanguageTakesEffectOnTheNextLookup) {
  StringsCatalog catalog(dir_.path(), &diagnostics_);
  EXPECT_EQ(catalog.lookup("da", "Language"), "Sprog");
  EXPECT_EQ(catalog.lookup("fr", "Language"), "Langue");
  EXPECT_EQ(catalog.lookup("en", "Language"), "Language");
  EXPECT_EQ(catalog.lookup("da", "Language"), "Sprog");
}

TEST_F(StringsCatalogTest, MalformedTableShowsKeysAndSaysSoOnce) {
  dir_.write("ar.lproj/Localizable.strings", "\"Language\" = \"لغة\";\n\"Light\" = \"unterminated");
  StringsCatalog catalog(dir_.path(), &diagnostics_);
  EXPECT_EQ(catalog.lookup("ar", "Language"), "Language");
  catalog.lookup("da", "Language");
  EXPECT_EQ(catalog.lookup("ar", "Light"), "Light");

  const std::string said = diagnostics_.str();
  EXPECT_NE(said.find("ar.lproj"), std::string::npos) << said;
  EXPECT_NE(said.find("line 2"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A catalog with no folder, or with a folder that does not exist, gives every key unchanged and
// reports nothing.
TEST_F(StringsCatalogTest, WithoutResourcesEveryKeyIsShownAsIs) {
  StringsCatalog none(std::nullopt, &diagnostics_);
  EXPECT_EQ(none.lookup("da", "Language"), "Language");
  StringsCatalog gone(dir_.path() / "missing", &diagnostics_);
  EXPECT_EQ(gone.lookup("da", "Language"), "Language");
  EXPECT_TRUE(diagnostics_.str().empty());
}

// A code made of path parts does not reach the table outside the resources folder and falls back
// to the key, while a plain code inside the folder still works.
TEST_F(StringsCatalogTest, CodesCannotLeaveTheResourcesFolder) {
  dir_.write("x/Localizable.strings", "\"Language\" = \"escaped\";");
  dir_.write("res/y.lproj/Localizable.strings", "\"Language\" = \"inside\";");
  StringsCatalog catalog(dir_.path() / "res", &diagnostics_);
  EXPECT_EQ(catalog.lookup("../x/..", "Language"), "Language");
  EXPECT_EQ(catalog.lookup("y", "Language"), "inside");
}

}  // namespace
}  // namespace nimbra

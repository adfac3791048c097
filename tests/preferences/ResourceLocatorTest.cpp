/*
 * Tests findResourcesDirectory, which returns the first candidate that exists as a folder. The
 * candidates are tried in this order: the resources environment variable,
 * share/brisval-nimbra/resources beside the bin folder, resources inside bin, then the source tree
 * folder. The fixture lays all four out in a temporary folder, and the tests then remove them one
 * at a time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "preferences/ResourceLocator.h"
#include "preferences/TempDir.h"

namespace nimbra {
namespace {

// A reader that answers only for the resources variable; nullopt leaves it unset.
EnvironmentReader withResourcesVariable(std::optional<std::string> value) {
  return [value](std::string_view name) -> std::optional<std::string> {
    if (name == kResourcesEnvironmentVariable) return value;
    return std::nullopt;
  };
}

class ResourceLocatorTest : public testing::Test {
 protected:
  // Every candidate exists at the start, so each one found is the highest-ranked candidate still
  // present.
  ResourceLocatorTest() {
    std::filesystem::create_directories(installed());
    std::filesystem::create_directories(beside());
    std::filesystem::create_directories(pointed());
    std::filesystem::create_directories(source());
  }
  std::filesystem::path bin() const { return dir_.path() / "prefix" / "bin"; }
  std::filesystem::path installed() const {
    // The installed folder sits under the prefix that contains bin.
    return dir_.path() / "prefix" / "share" / "brisval-nimbra" / "resources";
  }
  std::filesystem::path beside() const { return bin() / "resources"; }
  std::filesystem::path pointed() const { return dir_.path() / "elsewhere"; }
  std::filesystem::path source() const { return dir_.path() / "src" / "resources"; }

  test::TempDir dir_;
};

// The variable wins first. Unset, the installed folder wins. An empty variable acts like an unset
// one, so once the installed folder is removed the folder inside bin is found, and after that only
// the source folder is left.
TEST_F(ResourceLocatorTest, TakesTheFirstFolderThatExists) {
  EXPECT_EQ(findResourcesDirectory(withResourcesVariable(pointed().string()), bin(), source()),
            pointed());
  EXPECT_EQ(findResourcesDirectory(withResourcesVariable(std::nullopt), bin(), source()),
            installed());
  std::filesystem::remove_all(installed());
  EXPECT_EQ(findResourcesDirectory(withResourcesVariable(""), bin(), source()), beside());
  std::filesystem::remove_all(beside());
  EXPECT_EQ(findResourcesDirectory(withResourcesVariable(std::nullopt), bin(), source()), source());
}

// A path to a regular file is skipped like a missing one, candidates may be absent, and a null
// reader means no variable; with nothing left the result is nullopt.
TEST_F(ResourceLocatorTest, SkipsCandidatesThatAreNotFoldersAndMayFindNone) {
  dir_.write("file", "not a folder");
  EXPECT_EQ(findResourcesDirectory(withResourcesVariable((dir_.path() / "file").string()),
                                   std::nullopt, source()),
            source());
  EXPECT_EQ(findResourcesDirectory(withResourcesVariable((dir_.path() / "nothing").string()),
                                   dir_.path() / "nothing", std::nullopt),
            std::nullopt);
  EXPECT_EQ(findResourcesDirectory(nullptr, std::nullopt, std::nullopt), std::nullopt);
}

// Uses the real process environment. The previous value is restored before the check, so a failure
// cannot leak the change into later tests.
TEST(ResourceLocatorEnvironmentTest, ProcessEnvironmentVariableComesFirst) {
  test::TempDir dir;
  const char* before = std::getenv(kResourcesEnvironmentVariable);
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv(kResourcesEnvironmentVariable, dir.path().c_str(), 1);
  auto found = findResourcesDirectory(processEnvironment(), std::nullopt, std::nullopt);
  if (saved) {
    ::setenv(kResourcesEnvironmentVariable, saved->c_str(), 1);
  } else {
    ::unsetenv(kResourcesEnvironmentVariable);
  }
  EXPECT_EQ(found, dir.path());
}

}  // namespace
}  // namespace nimbra

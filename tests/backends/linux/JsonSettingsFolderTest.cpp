// What the settings domains do with the folder around their files: leftovers
// of interrupted saves, a folder that cannot be used.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backends/linux/JsonSettingsFixture.h"

namespace nimbra::linux_backend {
namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using namespace nimbra::testing_support;
namespace fs = std::filesystem;

// Someone else on the machine; only root can hand files over.
constexpr uid_t kOtherUser = 65534;

// Sets both the access and modification times one hour back. AT_SYMLINK_NOFOLLOW changes a link's
// own times rather than its target's. The cleanup test depends on this age: entries backdated this
// way count as leftovers, while a file written afterwards counts as a save still under way.
void backdate(const fs::path& path) {
  struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// lchown hands the entry itself, not a link's target, to kOtherUser. Only root may do this, so the
// caller runs it only when geteuid() is 0.
void giveAway(const fs::path& path) {
  ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

class JsonSettingsFolderTest : public JsonSettingsTest {
 protected:
  void link(const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); }
};

// Only names made of the domain's dotted prefix plus exactly six letters or digits are leftovers.
// Each entry in `kept` breaks one part of that: five or seven characters, a hyphen, no leading
// dot, another domain, or the live file itself.
TEST_F(JsonSettingsFolderTest, TemporaryFilesLeftByAnEarlierRunAreRemovedOnLoad) {
  fs::create_directories(config());
  const std::string prefix = "." + kDomain + ".json.";
  const std::vector<std::string> stale = {prefix + "aB3xY9", prefix + "000000"};
  // Not the writer's pattern for this domain, not a plain file, or not ours.
  std::vector<std::string> kept = {prefix + "aB3xY",
                                   prefix + "aB3xY9z",
                                   prefix + "aB-xY9",
                                   kDomain + ".json.aB3xY9",
                                   ".com.example.other.json.aB3xY9",
                                   kDomain + ".json"};
  for (const auto& name : kept) writeFile(config() / name, "{}");
  // "folder", "linkto" and "others" each have six characters and so match the name pattern. They
  // must be kept because they are not plain files owned by this user.
  kept.push_back(prefix + "folder");
  fs::create_directory(config() / kept.back());
  kept.push_back(prefix + "linkto");
  link(kDomain + ".json", config() / kept.back());
  if (::geteuid() == 0) {
    kept.push_back(prefix + "others");
    writeFile(config() / kept.back(), "{}");
    giveAway(config() / kept.back());
  }
  for (const auto& name : stale) writeFile(config() / name, R"({"k": true})");
  // Every entry is aged, not only the stale ones, so age alone cannot be why the others survive.
  for (const auto& name : folder_.entries("config")) backdate(config() / name);
  // A save of another instance that is running now.
  kept.push_back(prefix + "recent");
  writeFile(config() / kept.back(), "{}");

  session_ = domains();
  session_->openStore(kDomain);
  // ElementsAreArray compares in order, so `kept` is sorted to match the order of the listing.
  std::sort(kept.begin(), kept.end());
  EXPECT_THAT(folder_.entries("config"), ElementsAreArray(kept));
  EXPECT_THAT(reports_, IsEmpty());
}

// In both cases config() is a plain file. The first case points the session at that file; the
// second points it at a path beneath the file.
TEST_F(JsonSettingsFolderTest, AnUnusableFolderGivesAStoreThatWorksInMemory) {
  struct Case {
    const char* name;
    fs::path folder;
  };
  const std::vector<Case> cases = {
      {"the folder is a file", config()},
      {"a folder above it is a file", config() / "sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(config());
    writeFile(config(), "not a folder");
    reports_.clear();
    JsonSettingsOptions options;
    options.report = [this](const std::string& line) { reports_.push_back(line); };
    auto session = std::make_unique<JsonSettingsDomains>(loop_, c.folder, options);

    auto store = session->open(kDomain);
    ASSERT_NE(store, nullptr);
    ASSERT_THAT(reports_, SizeIs(1));
    EXPECT_THAT(reports_[0], HasSubstr("Not a directory"));
    EXPECT_THAT(reports_[0], HasSubstr("until the program quits"));
    // A second open returns the same store and adds no report; the count is checked again below.
    EXPECT_EQ(session->open(kDomain), store);
    store->set("k", 2.5);
    store->flush();
    // The store outlives its session through its own pointer and still answers from memory. Only
    // the single opening report exists, and the file stands in place of the folder unchanged.
    session.reset();
    EXPECT_EQ(store->numberValue("k"), 2.5);
    EXPECT_THAT(reports_, SizeIs(1)) << "no save is even tried";
    EXPECT_EQ(readFile(config()), "not a folder");
  }
}

}  // namespace
}  // namespace nimbra::linux_backend

// What the settings domains do with the folder around their files: leftovers
// of interrupted saves, a folder that cannot be used, files that are links.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/JsonSettingsFixture.h"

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

// Sets both access and modification times an hour back, so the file looks like a leftover of an
// earlier run rather than a save running now. AT_SYMLINK_NOFOLLOW changes a link's own times, not
// its target's.
void backdate(const fs::path& path) {
  struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// lchown hands over a link itself rather than what it points to; this needs root.
void giveAway(const fs::path& path) {
  ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

class JsonSettingsFolderTest : public JsonSettingsTest {
 protected:
  fs::path dotfiles() const { return folder_ / "dotfiles"; }
  void link(const fs::path& target, const fs::path& at) { fs::create_symlink(target, at); }
  // Opens the domain, changes a value and saves.
  std::shared_ptr<JsonSettingsStore> openAndSave() {
    session_ = domains();
    auto store = session_->openStore(kDomain);
    store->set("saved", true);
    store->flush();
    return store;
  }
};

// Only the two names of the form ".<domain>.json." plus six letters or digits, holding data and
// backdated, may be deleted. Every kept entry differs in one way: five or seven characters, a '-',
// no leading dot, another domain, the settings file itself, a folder, a link, another owner, or a
// recent time.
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
  kept.push_back(prefix + "folder");
  fs::create_directory(config() / kept.back());
  kept.push_back(prefix + "linkto");
  link(kDomain + ".json", config() / kept.back());
  // Handing a file to another user needs root, so the not-ours case runs only then.
  if (::geteuid() == 0) {
    kept.push_back(prefix + "others");
    writeFile(config() / kept.back(), "{}");
    giveAway(config() / kept.back());
  }
  for (const auto& name : stale) writeFile(config() / name, R"({"k": true})");
  // Backdates every entry, links included, so the recent file added next is the only one that is
  // new.
  for (const auto& name : folder_.entries("config")) backdate(config() / name);
  // A save of another instance that is running now.
  kept.push_back(prefix + "recent");
  writeFile(config() / kept.back(), "{}");

  session_ = domains();
  session_->openStore(kDomain);
  // ElementsAreArray compares in order, so the expected names are sorted to match the folder
  // listing.
  std::sort(kept.begin(), kept.end());
  EXPECT_THAT(folder_.entries("config"), ElementsAreArray(kept));
  EXPECT_THAT(reports_, IsEmpty());
}

// When the settings path is a file, or sits under one, opening still returns a store. A single
// report gives the system error and says the store lasts until the program quits. The second open
// returns the same store. Values set and flushed stay readable after the session is gone, no save
// is attempted, and the file blocking the path is never touched.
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
    EXPECT_EQ(session->open(kDomain), store);
    store->set("k", 2.5);
    store->flush();
    session.reset();
    EXPECT_EQ(store->numberValue("k"), 2.5);
    EXPECT_THAT(reports_, SizeIs(1)) << "no save is even tried";
    EXPECT_EQ(readFile(config()), "not a folder");
  }
}

TEST_F(JsonSettingsFolderTest, ASaveWritesThroughTheLinkAndKeepsIt) {
  struct Case {
    const char* name;
    fs::path linkText;  // what the settings file links to
    fs::path target;    // the file that ends up holding the settings
    bool existed;
  };
  const std::vector<Case> cases = {
      {"relative link", "../dotfiles/focus.json", dotfiles() / "focus.json", true},
      {"absolute link", dotfiles() / "focus.json", dotfiles() / "focus.json", true},
      {"chain of links", "../dotfiles/hop.json", dotfiles() / "focus.json", true},
      {"dangling link into the user's folder", "../dotfiles/new.json", dotfiles() / "new.json",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(config());
    fs::remove_all(dotfiles());
    fs::create_directories(config());
    fs::create_directories(dotfiles());
    writeFile(dotfiles() / "focus.json", R"({"kept": 1})");
    link("focus.json", dotfiles() / "hop.json");
    link(c.linkText, file());
    reports_.clear();

    auto store = openAndSave();
    EXPECT_EQ(store->contains("kept"), c.existed);
    ASSERT_TRUE(fs::is_symlink(file())) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(file()), c.linkText);
    auto saved = nlohmann::json::parse(readFile(c.target));
    EXPECT_EQ(saved["saved"], true);
    EXPECT_EQ(saved.contains("kept"), c.existed);
    EXPECT_EQ(permissionsOf(c.target), 0600u);
    EXPECT_THAT(folder_.entries("config"), ElementsAreArray({kDomain + ".json"}));
    EXPECT_EQ(folder_.entries("dotfiles").size(), c.existed ? 2u : 3u)
        << "a temporary file is left";
    EXPECT_THAT(reports_, IsEmpty());
  }
}

// When the link's target, or the folder holding it, belongs to another user, the store still reads
// through the link. It reports once, naming the link's path, then keeps changes in memory only.
// Later flushes report nothing more, and the target, the link and the folder all stay as they
// were.
TEST_F(JsonSettingsFolderTest, ALinkIntoSomeoneElsesFilesIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can hand files to another user";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"the target file is someone else's", [&] { giveAway(dotfiles() / "focus.json"); }},
      {"the target's folder is someone else's", [&] { giveAway(dotfiles()); }},
  };
  for (const auto& [name, arrange] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(config());
    fs::remove_all(dotfiles());
    fs::create_directories(config());
    fs::create_directories(dotfiles());
    writeFile(dotfiles() / "focus.json", R"({"kept": 1})");
    link(dotfiles() / "focus.json", file());
    arrange();
    reports_.clear();

    auto store = openAndSave();
    EXPECT_EQ(store->numberValue("kept"), 1.0) << "reading through the link is fine";
    ASSERT_THAT(reports_, SizeIs(1));
    EXPECT_THAT(reports_[0], HasSubstr(file().string()));
    EXPECT_THAT(reports_[0], HasSubstr("until the program quits"));
    store->set("again", true);
    store->flush();
    EXPECT_THAT(reports_, SizeIs(1));
    EXPECT_EQ(store->boolValue("again"), true);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readFile(dotfiles() / "focus.json"), R"({"kept": 1})");
    EXPECT_THAT(folder_.entries("dotfiles"), ElementsAreArray({"focus.json"}));
  }
}

// A link into a folder that does not exist yields one report with the system error and the
// folder's name. No folder is created, and the link is kept.
TEST_F(JsonSettingsFolderTest, ADanglingLinkIntoAMissingFolderCreatesNothing) {
  fs::create_directories(config());
  link("../dotfiles/focus.json", file());
  openAndSave();
  ASSERT_THAT(reports_, SizeIs(1));
  EXPECT_THAT(reports_[0], HasSubstr("No such file or directory"));
  EXPECT_THAT(reports_[0], HasSubstr("dotfiles"));
  EXPECT_FALSE(fs::exists(dotfiles()));
  EXPECT_TRUE(fs::is_symlink(file()));
}

}  // namespace
}  // namespace nimbra::linux_backend

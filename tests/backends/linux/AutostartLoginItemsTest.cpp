/*
 * Checks how a program path becomes a desktop entry's Exec value and how `splitExecLine` reads one
 * back. It then checks `AutostartLoginItems`, which writes, reads, refreshes and removes an
 * autostart entry named after the identifier under the given config folder. The fixture's `items`
 * builds an instance for a program path and version over a temporary folder, and `entry` is the
 * file path it should use. Status depends on the entry group's Type, Hidden,
 * X-GNOME-Autostart-enabled and on whether Exec names the same program. Failing calls return an
 * error text made of the system's description and the path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backends/linux/AutostartLoginItems.h"
#include "backends/linux/DesktopEntry.h"
#include "backends/linux/TestSupport.h"

namespace nimbra::linux_backend {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using namespace nimbra::testing_support;
namespace fs = std::filesystem;

// Names the entry file and is also written as its Icon.
const std::string kIdentifier = "com.brisval.nimbra";
// Holds a space, so its Exec value must be quoted.
const fs::path kProgram = "/opt/brisval nimbra/bin/nimbra";

TEST(ExecLine, QuotesAndEscapesInTheDocumentedOrder) {
  struct Case {
    std::string program;
    std::string expected;  // as it appears after "Exec=" in the file
  };
  const std::vector<Case> cases = {
      {"/usr/bin/nimbra", "/usr/bin/nimbra"},
      {"/opt/my app/nimbra", R"("/opt/my app/nimbra")"},
      {"/opt/100%/nimbra", "/opt/100%%/nimbra"},
      {"/opt/$HOME/nimbra", R"("/opt/\\$HOME/nimbra")"},
      {"/opt/a\"b/nimbra", R"("/opt/a\\"b/nimbra")"},
      {"/opt/a\\b/nimbra", R"("/opt/a\\\\b/nimbra")"},
      {"/opt/`x`/nimbra", R"("/opt/\\`x\\`/nimbra")"},
      {"/opt/it's/nimbra", R"("/opt/it's/nimbra")"},
      {"/opt/a;b&c|d/nimbra", R"("/opt/a;b&c|d/nimbra")"},
      {"/opt/new\nline", R"("/opt/new\nline")"},
      {"/opt/100% sure", R"("/opt/100%% sure")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(execLineFor(c.program), c.expected);
  }
  // Empty paths, control characters such as the bell, and a lone 0xFF byte, which UTF-8 never
  // uses, give no Exec value.
  EXPECT_EQ(execLineFor(""), std::nullopt);
  EXPECT_EQ(execLineFor("/opt/bell\a"), std::nullopt);
  EXPECT_EQ(execLineFor("/opt/\xff"), std::nullopt);
}

// Reading reverses both layers: unquoted whitespace separates arguments and runs of it count once,
// `\\$` gives $, `\\\\` gives one backslash, %% gives %, and the `\s` escape becomes a space that
// separates two arguments.
TEST(ExecLine, ReadsBackTheArgumentsOfAnyEntry) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"nimbra --autostart", {"nimbra", "--autostart"}},
      {R"("/a b/nimbra"  -x)", {"/a b/nimbra", "-x"}},
      {R"("/a\\$b")", {"/a$b"}},
      {R"("/a\\\\b")", {"/a\\b"}},
      {"/a%%b", {"/a%b"}},
      {R"(/a\sb)", {"/a", "b"}},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(splitExecLine(value), expected);
  }
  // Rejected: an unclosed quote, an escaped character that needs no escape inside quotes, and text
  // right after a closing quote.
  for (const std::string malformed : {R"("/unterminated)", R"("/a\\x")", R"("/a"b)"}) {
    SCOPED_TRACE(malformed);
    EXPECT_EQ(splitExecLine(malformed), std::nullopt);
  }
}

class AutostartLoginItemsTest : public testing::Test {
 protected:
  fs::path entry() const { return folder_ / "config/autostart/com.brisval.nimbra.desktop"; }
  AutostartLoginItems items(const fs::path& program = kProgram,
                            const std::string& version = "0.5.10") const {
    // The `config` folder under the temporary folder need not exist; registering creates what it
    // needs.
    return AutostartLoginItems(folder_ / "config", kIdentifier, program, version);
  }
  TempFolder folder_;
};

TEST_F(AutostartLoginItemsTest, RegisterWritesAnEntryThatStartsThisProgram) {
  auto login = items();
  // Nothing has been written yet, so the entry is not registered.
  EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
  ASSERT_TRUE(login.registerItem().has_value());

  EXPECT_EQ(login.entryPath(), entry());
  EXPECT_EQ(login.status(), LoginItemStatus::enabled);
  // The entry file is written 0644, and the autostart folder it creates is 0700.
  EXPECT_EQ(permissionsOf(entry()), 0644u);
  EXPECT_EQ(permissionsOf(entry().parent_path()), 0700u);
  EXPECT_THAT(folder_.entries("config/autostart"), ElementsAre("com.brisval.nimbra.desktop"));
  auto keys = readDesktopEntryGroup(readFile(entry()));
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ((*keys)["Type"], "Application");
  EXPECT_EQ((*keys)["Name"], "BRISVAL NIMBRA");
  EXPECT_EQ((*keys)["X-GNOME-Autostart-enabled"], "true");
  EXPECT_EQ((*keys)["Icon"], kIdentifier);
  EXPECT_EQ((*keys)["X-Brisval-Nimbra-Version"], "0.5.10");
  // Reading Exec back gives exactly one argument, the program path with its space intact.
  EXPECT_EQ(splitExecLine((*keys)["Exec"]), std::vector<std::string>{kProgram.string()});

  // Registering again replaces the entry; unregistering removes it.
  ASSERT_TRUE(login.registerItem().has_value());
  ASSERT_TRUE(login.unregisterItem().has_value());
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(login.status(), LoginItemStatus::notRegistered);
  // Removing an entry that is already gone still succeeds.
  EXPECT_TRUE(login.unregisterItem().has_value()) << "removing an absent entry succeeds";
}

TEST_F(AutostartLoginItemsTest, PathsWithAwkwardCharactersSurviveTheRoundTrip) {
  // Every pass writes over the same entry file, because it is named by the identifier and not by
  // the program.
  for (const std::string program :
       {"/opt/My Apps/nimbra", "/opt/100% \"real\"/$HOME/`id`/a\\b/nimbra", "/opt/new\nline/x",
        "/opt/tab\there/ünïcode", "/opt/it's;(here)&#~*?<>|"}) {
    SCOPED_TRACE(program);
    auto login = items(program);
    ASSERT_TRUE(login.registerItem().has_value());
    EXPECT_EQ(login.status(), LoginItemStatus::enabled);
    // A different program path reading the same entry finds it not registered.
    EXPECT_EQ(items("/opt/other/nimbra").status(), LoginItemStatus::notRegistered);
  }
}

TEST_F(AutostartLoginItemsTest, StatusReadsWhatIsInTheEntry) {
  // Exec quotes kProgram, as required for its space.
  const std::string exec = "Exec=\"/opt/brisval nimbra/bin/nimbra\"\n";
  struct Case {
    const char* name;
    std::string contents;
    LoginItemStatus expected;
  };
  // Spaces around `=`, comments and other groups are accepted. Hidden in another group is ignored,
  // while in the entry group it turns the item off, as does the GNOME switch. Another program,
  // another Type, no entry group, a broken Exec and an empty file all read as not registered.
  const std::vector<Case> cases = {
      {"plain entry", "[Desktop Entry]\nType=Application\n" + exec, LoginItemStatus::enabled},
      {"comments, spaces, other groups",
       "# made by hand\n[Other]\nHidden=true\n\n[Desktop Entry]\nType = Application\n" + exec +
           "Name[de]=Fokus\n",
       LoginItemStatus::enabled},
      {"hidden by the user", "[Desktop Entry]\nType=Application\n" + exec + "Hidden=true\n",
       LoginItemStatus::notRegistered},
      {"switched off in the session settings",
       "[Desktop Entry]\nType=Application\n" + exec + "X-GNOME-Autostart-enabled=false\n",
       LoginItemStatus::notRegistered},
      {"another program", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n",
       LoginItemStatus::notRegistered},
      {"not an application", "[Desktop Entry]\nType=Link\n" + exec, LoginItemStatus::notRegistered},
      {"no entry group", "Type=Application\n" + exec, LoginItemStatus::notRegistered},
      {"malformed Exec", "[Desktop Entry]\nType=Application\nExec=\"/opt/brisval nimbra\n",
       LoginItemStatus::notRegistered},
      {"empty file", "", LoginItemStatus::notRegistered},
  };
  // The folder is made once, and each case then overwrites the same file.
  fs::create_directories(entry().parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(entry(), c.contents);
    EXPECT_EQ(items().status(), c.expected);
  }
}

TEST_F(AutostartLoginItemsTest, AnOutdatedSwitchedOnEntryIsRewrittenInPlace) {
  const std::string older = "[Desktop Entry]\nType=Application\nExec=/usr/local/bin/nimbra\n";
  // The exact text this version writes for kProgram.
  const std::string current = *items().entryText();
  struct Case {
    const char* name;
    std::string contents;
    bool rewritten;
  };
  // A switched-on application entry is rewritten when its path or version differs, when no version
  // is recorded, or when its Exec cannot be read. An entry hidden, switched off, of another Type
  // or without the entry group is left as it is.
  const std::vector<Case> cases = {
      {"another path, written before versions were recorded", older, true},
      {"another path, an older version",
       "[Desktop Entry]\nType=Application\nExec=/usr/local/bin/nimbra\n"
       "X-Brisval-Nimbra-Version=0.5.9\n",
       true},
      {"this path, an older version", *items(kProgram, "0.5.9").entryText(), true},
      {"another path, this version", *items("/opt/moved/nimbra").entryText(), true},
      {"this path, no version",
       "[Desktop Entry]\nType=Application\nExec=\"" + kProgram.string() + "\"\n", true},
      {"a malformed Exec", "[Desktop Entry]\nType=Application\nExec=\"/opt/unterminated\n", true},
      {"already current", current, false},
      {"hidden by the user", older + "Hidden=true\n", false},
      {"switched off in the session settings", older + "X-GNOME-Autostart-enabled=false\n", false},
      {"not an application", "[Desktop Entry]\nType=Link\nURL=/usr/local/bin/nimbra\n", false},
      {"no entry group", "Exec=/usr/local/bin/nimbra\n", false},
  };
  fs::create_directories(entry().parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(entry(), c.contents);
    // The result is true only when the file was rewritten; an error text would mean the refresh
    // failed.
    auto refreshed = items().refreshOutdatedEntry();
    ASSERT_TRUE(refreshed.has_value()) << refreshed.error();
    EXPECT_EQ(*refreshed, c.rewritten);
    // The file is compared byte for byte, so a rewrite must give exactly the current text and a
    // skipped case must leave the file untouched.
    EXPECT_EQ(readFile(entry()), c.rewritten ? current : c.contents);
    // After a rewrite, or when already current, the item is enabled. The entries left alone name
    // another path or are off, so they read as not registered.
    EXPECT_EQ(items().status(), c.rewritten || c.contents == current
                                    ? LoginItemStatus::enabled
                                    : LoginItemStatus::notRegistered);
  }
}

TEST_F(AutostartLoginItemsTest, RefreshingLeavesAMissingOrUnreadableEntryAlone) {
  // With no entry, nothing is rewritten and no file is created.
  auto absent = items().refreshOutdatedEntry();
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(*absent);
  EXPECT_FALSE(fs::exists(entry()));

  // A folder that cannot be read as an entry is not rewritten and not replaced.
  fs::create_directories(entry());  // a folder in the entry's place
  auto unreadable = items().refreshOutdatedEntry();
  ASSERT_TRUE(unreadable.has_value());
  EXPECT_FALSE(*unreadable);
  EXPECT_TRUE(fs::is_directory(entry()));
}

TEST_F(AutostartLoginItemsTest, AnEntryThatCannotBeReadIsNotFound) {
  fs::create_directories(entry());
  // An entry path that cannot be read gives `notFound`, apart from `notRegistered`.
  EXPECT_EQ(items().status(), LoginItemStatus::notFound);
  // Root ignores file permission bits, so the unreadable-file half runs only for other users.
  if (::geteuid() != 0) {
    fs::remove(entry());
    writeFile(entry(), "[Desktop Entry]\n");
    fs::permissions(entry(), fs::perms::none);
    EXPECT_EQ(items().status(), LoginItemStatus::notFound);
  }
}

TEST_F(AutostartLoginItemsTest, FailuresCarryTheSystemsDescriptionAndThePath) {
  // The config folder is a file, so nothing can be created below it.
  writeFile(folder_ / "config", "");
  auto registered = items().registerItem();
  ASSERT_FALSE(registered.has_value());
  // Register reports the path of the config folder, which is a plain file, with the system's
  // description before it.
  EXPECT_EQ(registered.error(), "Not a directory: " + (folder_ / "config").string());

  fs::remove(folder_ / "config");
  // A non-empty folder stands where the entry file goes, so removing it fails.
  fs::create_directories(entry() / "child");  // a folder in the entry's place
  auto unregistered = items().unregisterItem();
  ASSERT_FALSE(unregistered.has_value());
  EXPECT_EQ(unregistered.error(), "Is a directory: " + entry().string());

  // A relative program path is refused at registration.
  auto relative = items("bin/nimbra").registerItem();
  ASSERT_FALSE(relative.has_value());
  EXPECT_THAT(relative.error(), HasSubstr("not absolute"));
}

TEST_F(AutostartLoginItemsTest, UnregisteringSucceedsWhenAFileStandsWhereAFolderShouldBe) {
  // First the autostart folder and then the config folder is a plain file.
  for (const char* blocker : {"config/autostart", "config"}) {
    SCOPED_TRACE(blocker);
    fs::remove_all(folder_ / "config");
    fs::create_directories((folder_ / blocker).parent_path());
    writeFile(folder_ / blocker, "not a folder");
    EXPECT_EQ(items().status(), LoginItemStatus::notRegistered);
    auto unregistered = items().unregisterItem();
    EXPECT_TRUE(unregistered.has_value()) << unregistered.error();
    // Unregistering changes nothing and leaves the blocking file as it was.
    EXPECT_EQ(readFile(folder_ / blocker), "not a folder");
  }
}

TEST_F(AutostartLoginItemsTest, AFolderWithoutWritePermissionSaysPermissionDenied) {
  // Root writes even into read-only folders, so the test would have nothing to check.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anyway";
  fs::create_directories(entry().parent_path());
  // 0500 keeps reading and listing but takes away write permission.
  fs::permissions(entry().parent_path(), fs::perms(0500));
  auto registered = items().registerItem();
  ASSERT_FALSE(registered.has_value());
  EXPECT_EQ(registered.error(), "Permission denied: " + entry().parent_path().string());
}

}  // namespace
}  // namespace nimbra::linux_backend

/*
 * Checks the JSON settings store of one domain end to end over a real temporary folder. Each test
 * opens sessions through the fixture, changes values, and then inspects the file on disk with an
 * ordinary JSON parser, the collected report lines, and any set-aside copies. Time is driven by
 * the fake main loop, so the delayed write fires only when a test advances it. Ending a session or
 * dropping a store is expected to write what is pending, which lets a scoped session stand in for
 * a program restart. The last two tests cover the free helpers moveAside and configHomeFrom on
 * their own.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "backends/linux/FileSystem.h"
#include "backends/linux/JsonSettingsFixture.h"

namespace nimbra::linux_backend {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;
using testing::StartsWith;
using namespace nimbra::testing_support;
namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The first session ends at the closing brace and its pending changes are written then. The second
// session must rebuild every kind from the file alone.
TEST_F(JsonSettingsTest, ValuesKeepTheirKindAcrossARestart) {
  const std::vector<std::pair<std::string, SettingValue>> cases = {
      {"true", true},
      {"false", false},
      {"fraction", 0.24},
      {"whole", 3.0},
      {"negativeZero", -0.0},
      {"tiny", 1e-300},
      {"large", 1.7e308},
      {"emptyText", std::string()},
      {"text", std::string("Grüße \"quoted\"\n\ttab ✓")},
      {"emptyList", StringList{}},
      {"list", StringList{"com.example.editor", "", "ünï"}},
  };
  {
    auto session = domains();
    auto store = session->open(kDomain);
    for (const auto& [key, value] : cases) store->set(key, value);
  }
  auto session = domains();
  auto store = session->open(kDomain);
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(store->value(key), value);
  }
  // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign has to be checked separately here.
  EXPECT_EQ(std::signbit(*store->numberValue("negativeZero")), true);
  // Typed reads of another kind read as absent.
  EXPECT_EQ(store->boolValue("fraction"), std::nullopt);
  EXPECT_EQ(store->numberValue("true"), std::nullopt);
  EXPECT_EQ(store->textValue("list"), std::nullopt);
  EXPECT_EQ(store->textListValue("text"), std::nullopt);
  // Other programs see plain JSON kinds.
  auto json = fileJson();
  EXPECT_TRUE(json["true"].is_boolean());
  EXPECT_TRUE(json["whole"].is_number());
  EXPECT_TRUE(json["text"].is_string());
  EXPECT_TRUE(json["list"].is_array());
  EXPECT_THAT(reports_, SizeIs(0));
}

// The store models no null, no object, no list with a non-text item, and no key of a replaced
// object. These keys read as present but valueless, yet the flush must write them back unchanged.
// The integer 7 reads as the number 7.0.
TEST_F(JsonSettingsTest, ForeignKindsAndUnknownKeysReadAbsentAndSurviveAWrite) {
  auto store = openWith(R"({
    "nothing": null,
    "object": {"a": [1, {"b": 2}]},
    "mixedList": ["a", 1],
    "integer": 7,
    "unknownKey": "kept",
    "replaced": {"old": true}
  })");
  for (const char* key : {"nothing", "object", "mixedList", "replaced"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(store->contains(key));
    EXPECT_EQ(store->value(key), std::nullopt);
  }
  EXPECT_FALSE(store->contains("missing"));
  EXPECT_EQ(store->numberValue("integer"), 7.0);

  store->set("added", true);
  store->set("replaced", std::string("now text"));
  store->flush();

  auto json = fileJson();
  EXPECT_TRUE(json["nothing"].is_null());
  EXPECT_EQ(json["object"], nlohmann::json::parse(R"({"a": [1, {"b": 2}]})"));
  EXPECT_EQ(json["mixedList"], nlohmann::json::parse(R"(["a", 1])"));
  EXPECT_EQ(json["integer"], 7);
  EXPECT_EQ(json["unknownKey"], "kept");
  EXPECT_EQ(json["added"], true);
  EXPECT_EQ(json["replaced"], "now text");
}

// 1e400, -1e400 and 1e999 overflow a double and read as infinities, while 1e-400 underflows to 0.
// The last two are 2^64 and -2^63, which lie outside the 64-bit integer ranges but can be held
// exactly as doubles.
TEST_F(JsonSettingsTest, NumbersBeyondADoubleLoadAsInfinityAndKeepTheirValueOnRewrite) {
  struct Case {
    const char* text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e999", kInf},
      {"1e-400", 0.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"-9223372036854775808", -9223372036854775808.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // openWith replaces session_, which ends the previous iteration's session before the file is
    // rewritten.
    auto store = openWith(std::string(R"({"n": )") + c.text + "}");
    EXPECT_EQ(store->numberValue("n"), c.expected);
    store->set("other", true);
    store->flush();
    store.reset();
    // A fresh session reloads from disk, so the value must survive this session's own rewrite.
    session_ = domains();
    EXPECT_EQ(session_->open(kDomain)->numberValue("n"), c.expected);
  }
  EXPECT_THAT(reports_, SizeIs(0));
}

TEST_F(JsonSettingsTest, NonFiniteNumbersTheProgramStoresComeBackAfterARestart) {
  {
    auto session = domains();
    auto store = session->open(kDomain);
    store->set("nan", std::numeric_limits<double>::quiet_NaN());
    store->set("inf", kInf);
    store->set("negInf", -kInf);
  }
  auto text = readFile(file());
  // Infinity is written as the out-of-range literal 1e999, which the previous test shows loads
  // back as infinity. No value may be written as null.
  EXPECT_THAT(text, HasSubstr("1e999"));
  EXPECT_THAT(text, testing::Not(HasSubstr("null")));
  auto store = domains()->open(kDomain);
  EXPECT_TRUE(std::isnan(*store->numberValue("nan")));
  EXPECT_EQ(store->numberValue("inf"), kInf);
  EXPECT_EQ(store->numberValue("negInf"), -kInf);
}

TEST_F(JsonSettingsTest, TextThatIsNotUtf8IsSavedWithReplacementCharacters) {
  auto session = domains();
  auto store = session->open(kDomain);
  // 0xff and a lone 0xc3 are not valid UTF-8, in both the key and the value. The file must hold
  // U+FFFD, whose UTF-8 bytes are EF BF BD, in their place.
  store->set("bad\xff", std::string("a\xc3"));
  store->set("good", true);
  store->flush();
  auto json = fileJson();
  EXPECT_EQ(json["bad\xEF\xBF\xBD"], "a\xEF\xBF\xBD");
  EXPECT_EQ(json["good"], true);
}

TEST_F(JsonSettingsTest, WritesReplaceTheFileAtomicallyWithPrivatePermissions) {
  fs::create_directories(config());
  writeFile(file(), R"({"old": 1})");
  fs::permissions(file(), fs::perms(0644));
  ino_t before = inodeOf(file());

  auto session = domains();
  auto store = session->open(kDomain);
  store->set("k", 1.0);
  store->flush();

  // A new inode shows the file was replaced by a rename rather than written in place. The mode
  // becomes 0600 even though it was 0644 before, no temporary file remains, and the key loaded
  // from the old file is kept.
  EXPECT_NE(inodeOf(file()), before) << "the file was rewritten in place";
  EXPECT_EQ(permissionsOf(file()), 0600u);
  EXPECT_THAT(folder_.entries("config"), ElementsAre(kDomain + ".json"));
  EXPECT_EQ(fileJson()["old"], 1);
}

TEST_F(JsonSettingsTest, MissingFoldersAreCreatedPrivate) {
  auto session = domains();
  session->open(kDomain)->set("k", true);
  session->flushAll();
  // Both the config folder and the file are created only by this save, and their modes are
  // checked.
  EXPECT_EQ(permissionsOf(config()), 0700u);
  EXPECT_EQ(permissionsOf(file()), 0600u);
}

// The fixture sets flushDelay to 0.5 s. Fifty changes at t=0 and one more at t=0.3 produce no file
// at t=0.49. At t=0.50 there is exactly one write, holding the last opacity (49/100 = 0.49) and
// the late change.
TEST_F(JsonSettingsTest, ABurstOfChangesBecomesOneWriteAShortDelayAfterTheFirst) {
  auto session = domains();
  auto store = session->openStore(kDomain);
  for (int i = 0; i < 50; ++i) store->set("dimOpacity", i / 100.0);
  loop_.advance(seconds(0.3));
  store->set("isEnabled", false);  // rides along; does not postpone the write
  loop_.advance(seconds(0.19));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(store->fileWrites(), 0);

  loop_.advance(seconds(0.01));
  EXPECT_EQ(store->fileWrites(), 1);
  EXPECT_EQ(fileJson()["dimOpacity"], 0.49);
  EXPECT_EQ(fileJson()["isEnabled"], false);

  store->set("isEnabled", true);
  loop_.advance(seconds(0.5));
  EXPECT_EQ(store->fileWrites(), 2);
  EXPECT_EQ(fileJson()["isEnabled"], true);
}

// A flush with nothing changed writes nothing. A flush cancels the timer, so advancing 5 s adds no
// write. Setting a key to the value it already has marks nothing, so flushAll writes nothing and
// no timer is left queued.
TEST_F(JsonSettingsTest, FlushWritesNowAndOnlyWhenSomethingChanged) {
  auto session = domains();
  auto store = session->openStore(kDomain);
  store->flush();
  EXPECT_EQ(store->fileWrites(), 0);

  store->set("k", std::string("v"));
  store->flush();
  EXPECT_EQ(store->fileWrites(), 1);
  EXPECT_EQ(fileJson()["k"], "v");
  loop_.advance(seconds(5));
  EXPECT_EQ(store->fileWrites(), 1) << "the timer still fired after flush()";

  store->set("k", std::string("v"));  // unchanged
  session->flushAll();
  EXPECT_EQ(store->fileWrites(), 1);
  EXPECT_EQ(loop_.pending(), 0u);
}

// Dropping the session writes the pending change. A store still held afterwards writes its own
// change when it is dropped.
TEST_F(JsonSettingsTest, EndingTheSessionWritesWhatIsPending) {
  auto session = domains();
  auto store = session->open(kDomain);
  store->set("k", true);
  session.reset();
  EXPECT_EQ(fileJson()["k"], true);

  // A store the core still holds writes when it goes, too.
  store->set("k", false);
  store.reset();
  EXPECT_EQ(fileJson()["k"], false);
}

// Each case must give one report naming the file and the copy. The copy must hold the exact
// original bytes and the original must be gone. The next flush writes a fresh file and leaves the
// copy alone. The 300-level case is beyond the 256-level limit.
TEST_F(JsonSettingsTest, AFileThatCannotBeParsedIsMovedAsideAndTheDomainStartsEmpty) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated", R"({"isEnabled": tr)"},
      {"not JSON", "hello"},
      {"empty", ""},
      {"top level array", R"([{"isEnabled": true}])"},
      {"top level text", R"("isEnabled")"},
      {"invalid UTF-8", "{\"tintHex\": \"#\xff\xfe\"}"},
      {"NaN literal", R"({"dimOpacity": NaN})"},
      {"number beyond any range", R"({"dimOpacity": 1e5000})"},
      {"nested too deeply", "{\"a\": " + std::string(300, '[') + std::string(300, ']') + "}"},
  };
  for (const auto& [name, contents] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(config());
    reports_.clear();
    auto store = openWith(contents);

    EXPECT_FALSE(store->contains("isEnabled"));
    EXPECT_FALSE(store->contains("a"));
    ASSERT_THAT(reports_, SizeIs(1));
    EXPECT_THAT(reports_[0], HasSubstr(file().string()));
    EXPECT_THAT(reports_[0], HasSubstr("moved it to"));
    auto copies = corruptCopies();
    ASSERT_THAT(copies, SizeIs(1));
    EXPECT_EQ(readFile(config() / copies[0]), contents);
    EXPECT_FALSE(fs::exists(file()));

    store->set("isEnabled", false);
    store->flush();
    EXPECT_EQ(fileJson()["isEnabled"], false);
    EXPECT_EQ(readFile(config() / copies[0]), contents);
  }
}

TEST_F(JsonSettingsTest, AHugeFileIsSetAsideWithoutBeingRead) {
  fs::create_directories(config());
  {
    // ftruncate makes the file one byte past kMaxSettingsFileSize with no data written. The copy
    // keeps that size, and savedFile still names the original path for later saves.
    int fd = ::open(file().c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxSettingsFileSize) + 1), 0);
    ::close(fd);
  }
  session_ = domains();
  auto store = session_->openStore(kDomain);
  ASSERT_THAT(reports_, SizeIs(1));
  EXPECT_THAT(reports_[0], HasSubstr("larger than 16 MiB"));
  ASSERT_THAT(corruptCopies(), SizeIs(1));
  EXPECT_EQ(fs::file_size(config() / corruptCopies()[0]), kMaxSettingsFileSize + 1);
  EXPECT_EQ(store->savedFile(), file());
}

// A FIFO, a folder and an unreadable file each give one "untouched" report and no copy. Changes
// still work in memory, and neither a flush nor the end of the session may write over the path.
TEST_F(JsonSettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> unchanged;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(p); }},
      {"a file without read permission",
       [](const fs::path& p) {
         writeFile(p, R"({"precious": true})");
         fs::permissions(p, fs::perms::none);
       },
       [](const fs::path& p) {
         // Read permission is restored first so that the contents can be compared.
         fs::permissions(p, fs::perms::owner_read);
         return readFile(p) == R"({"precious": true})";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a file without read permission" && ::geteuid() == 0) {
      continue;  // root reads it anyway
    }
    fs::remove_all(config());
    fs::create_directories(config());
    reports_.clear();
    c.make(file());
    session_ = domains();
    auto store = session_->openStore(kDomain);
    ASSERT_THAT(reports_, SizeIs(1));
    EXPECT_THAT(reports_[0], HasSubstr("leaving the file untouched"));

    store->set("isEnabled", false);
    EXPECT_EQ(store->boolValue("isEnabled"), false) << "the session still works in memory";
    store->flush();
    // Dropping the session and then the store both trigger final writes, and neither may add a
    // report.
    session_.reset();
    store.reset();
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(c.unchanged(file()));
    EXPECT_THAT(corruptCopies(), SizeIs(0));
  }
}

// config() becomes a plain file after the session has opened, so the flush fails. The report must
// name the domain and the errno text with the path, and the value must stay in memory.
TEST_F(JsonSettingsTest, AFailedWriteIsReportedOnceAndItsChangesWaitForTheNextFlush) {
  auto session = domains();
  auto store = session->openStore(kDomain);
  // The folder turns into a file while the program runs.
  writeFile(config(), "a file where the folder should be");
  store->set("k", true);
  store->flush();
  ASSERT_THAT(reports_, SizeIs(1));
  EXPECT_THAT(reports_[0], HasSubstr("Could not save the settings of " + kDomain));
  EXPECT_THAT(reports_[0], HasSubstr("Not a directory: " + config().string()));
  EXPECT_EQ(store->value("k"), SettingValue(true));

  // A repeat of the same failure stays silent and schedules no retry timer.
  store->flush();
  EXPECT_THAT(reports_, SizeIs(1)) << "the same failure is said once";
  EXPECT_EQ(loop_.pending(), 0u) << "a failed write is not retried by itself";

  // The folder works again: the flush at exit saves the change that failed.
  fs::remove(config());
  session.reset();
  EXPECT_EQ(fileJson()["k"], true);
  EXPECT_THAT(reports_, SizeIs(1));

  // A failure after a write that worked is news again.
  fs::remove_all(config());
  writeFile(config(), "a file where the folder should be");
  store->set("k", false);
  store->flush();
  EXPECT_THAT(reports_, SizeIs(2));
}

TEST_F(JsonSettingsTest, AWriteIntoAFolderWithoutWritePermissionSaysPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anyway";
  fs::create_directories(config());
  // Mode 0500 lets the folder be listed and entered but not written to. Opening works, and only
  // the save fails.
  fs::permissions(config(), fs::perms(0500));
  auto session = domains();
  auto store = session->open(kDomain);
  store->set("k", true);
  store->flush();
  ASSERT_THAT(reports_, SizeIs(1));
  EXPECT_THAT(reports_[0], HasSubstr("Permission denied: " + config().string()));
}

TEST_F(JsonSettingsTest, DomainNamesThatAreNotPlainFileNamesAreRefused) {
  // Refused: empty and dot names, names with path separators, a leading dot, control characters
  // (tab, NUL, DEL), and 201 characters. Accepted below: spaces, non-ASCII text, and exactly 200
  // characters.
  const std::vector<std::string> refused = {"",
                                            ".",
                                            "..",
                                            "../escape",
                                            "a/b",
                                            "/etc/passwd",
                                            ".hidden",
                                            "tab\tname",
                                            std::string("nul\0name", 8),
                                            "del\x7f",
                                            std::string(201, 'a')};
  auto session = domains();
  for (const auto& name : refused) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(session->open(name), nullptr);
  }
  session->flushAll();
  // Refused names must create nothing, neither the config folder nor a file outside it.
  EXPECT_FALSE(fs::exists(config()));
  EXPECT_FALSE(fs::exists(folder_.path() / "escape.json"));

  for (const std::string& name : std::vector<std::string>{"com.brisval.nimbra", "name with spaces",
                                                          "ünïcode", std::string(200, 'a')}) {
    SCOPED_TRACE(name);
    auto store = session->open(name);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(session->open(name), store) << "the same name gives the same store";
  }
}

TEST_F(JsonSettingsTest, WithoutAFolderSettingsLiveInMemory) {
  JsonSettingsOptions options;
  options.report = [this](const std::string& line) { reports_.push_back(line); };
  // A std::nullopt folder means the session has no file at all. Values live only in memory,
  // nothing is written even after flushAll and the timer's delay, and nothing is reported.
  JsonSettingsDomains session(loop_, std::nullopt, options);
  auto store = session.openStore(kDomain);
  store->set("k", 2.5);
  session.flushAll();
  loop_.advance(seconds(1));
  EXPECT_EQ(store->numberValue("k"), 2.5);
  EXPECT_EQ(store->savedFile(), std::nullopt);
  EXPECT_EQ(store->fileWrites(), 0);
  EXPECT_THAT(reports_, SizeIs(0));
}

TEST_F(JsonSettingsTest, TheCurrentUsersDomainsLiveInTheXdgConfigFolder) {
  const char* saved = ::getenv("XDG_CONFIG_HOME");
  // The value is copied before setenv runs, since setenv may invalidate the pointer that getenv
  // returned.
  std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
  {
    auto session = JsonSettingsDomains::forCurrentUser(loop_);
    session->open(kDomain)->set("k", true);
  }
  // The environment is restored before the file is checked, so later tests see the earlier value.
  if (previous) {
    ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(fileJson()["k"], true);
}

TEST_F(JsonSettingsTest, TheDefaultReportGoesToStandardErrorAsOneLine) {
  fs::create_directories(config());
  // The unparseable "{" triggers one report. With no report option set, it must appear on standard
  // error as exactly one line.
  writeFile(file(), "{");
  testing::internal::CaptureStderr();
  {
    JsonSettingsDomains session(loop_, config());
    session.open(kDomain);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, StartsWith("[NIMBRA] The settings file "));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(MoveAside, NeverReplacesAnEarlierCopy) {
  TempFolder folder;
  writeFile(folder / "f", "third");
  writeFile(folder / "f.bad", "first");
  writeFile(folder / "f.bad-2", "second");
  // f.bad and f.bad-2 are taken, so the file goes to f.bad-3. The earlier copies are left as they
  // were and the source is gone.
  auto moved = moveAside(folder / "f", ".bad");
  ASSERT_TRUE(moved.has_value()) << moved.error();
  EXPECT_EQ(*moved, folder / "f.bad-3");
  EXPECT_EQ(readFile(folder / "f.bad"), "first");
  EXPECT_EQ(readFile(folder / "f.bad-2"), "second");
  EXPECT_EQ(readFile(folder / "f.bad-3"), "third");
  EXPECT_FALSE(fs::exists(folder / "f"));
}

TEST(ConfigHome, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  // An absolute XDG_CONFIG_HOME wins. If it is unset, empty or relative, HOME/.config is used
  // instead. If HOME is unset, empty or relative, there is no config folder.
  const std::vector<Case> cases = {
      {"/x/config", "/home/u", fs::path("/x/config")},
      {nullptr, "/home/u", fs::path("/home/u/.config")},
      {"", "/home/u", fs::path("/home/u/.config")},
      {"relative/config", "/home/u", fs::path("/home/u/.config")},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {"relative", "relative-home", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(configHomeFrom(c.xdg, c.home), c.expected);
  }
}

}  // namespace
}  // namespace nimbra::linux_backend

// A settings file the program cannot use costs the user nothing: one line
// names the file and says why, the session works in memory, and the bytes
// that were there survive, in place or set aside next to the file.

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/linux/JsonSettingsFixture.h"

namespace nimbra::linux_backend {
namespace {

using testing::HasSubstr;
using testing::SizeIs;
using namespace nimbra::testing_support;
namespace fs = std::filesystem;

// Who runs the read-only rows when the tests run as root, whom permission
// bits do not stop.
constexpr uid_t kNobody = 65534;

// What a session reported and whether its change held in memory.
struct SessionResult {
  std::vector<std::string> reports;
  bool changeHeld = false;
};

// Runs `session` in a child process as nobody, when this process is root;
// otherwise here. The result comes back through a pipe, one report a line.
SessionResult asOrdinaryUser(const std::function<SessionResult()>& session) {
  if (::geteuid() != 0) return session();
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(2);
    }
    const SessionResult result = session();
    std::string out = result.changeHeld ? "held\n" : "lost\n";
    for (const auto& line : result.reports) out += line + "\n";
    const bool written =
        ::write(pipe[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the session as nobody failed";
  SessionResult result;
  std::istringstream lines(text);
  std::string line;
  if (std::getline(lines, line)) result.changeHeld = line == "held";
  while (std::getline(lines, line)) result.reports.push_back(line);
  return result;
}

class JsonSettingsBadFileTest : public JsonSettingsTest {
 protected:
  fs::path outside() const { return folder_ / "outside"; }

  // Opens the domain, changes a value, saves and ends the session.
  SessionResult session() {
    reports_.clear();
    SessionResult result;
    {
      auto domains = this->domains();
      auto store = domains->openStore(kDomain);
      store->set("added", true);
      result.changeHeld = store->boolValue("added") == true;
      store->flush();
    }
    result.reports = reports_;
    return result;
  }

  std::vector<std::string> outsideEntries() const { return folder_.entries("outside"); }
};

// Where the bytes that were there are after the session.
enum class Kept { inPlace, setAside };

TEST_F(JsonSettingsBadFileTest, ABadFileGetsAClearMessageAndLosesNothing) {
  const std::string precious = R"({"precious": 1})";
  const std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string huge = R"({"big": ")" + std::string(20u << 20, 'x') + "\"}";

  struct Row {
    const char* name;
    // Arranges the config folder; gives the path whose bytes must survive.
    std::function<fs::path()> make;
    std::string bytes;  // what that path holds
    const char* says;   // in the one line of report
    Kept kept;
    bool readOnlyFolder = false;
  };
  const std::vector<Row> rows = {
      {"the path is a folder",
       [&] {
         fs::create_directory(file());
         writeFile(file() / "inside", precious);
         return file() / "inside";
       },
       precious, "Is a directory", Kept::inPlace},
      {"a link out of the folder",
       [&] {
         writeFile(outside() / "focus.json", precious);
         fs::create_symlink("../outside/focus.json", file());
         return outside() / "focus.json";
       },
       precious, "symbolic link, not followed", Kept::inPlace},
      {"a link with nothing at its end",
       [&] {
         fs::create_symlink(outside() / "new.json", file());
         return outside();
       },
       "", "symbolic link, not followed", Kept::inPlace},
      {"an empty file",
       [&] {
         writeFile(file(), "");
         return file();
       },
       "", "it is empty", Kept::setAside},
      {"a 20 MiB file",
       [&] {
         writeFile(file(), huge);
         return file();
       },
       huge, "larger than 16 MiB", Kept::setAside},
      {"invalid UTF-8",
       [&] {
         writeFile(file(), "{\"tintHex\": \"#\xff\xfe\"}");
         return file();
       },
       "{\"tintHex\": \"#\xff\xfe\"}", "not valid UTF-8", Kept::setAside},
      {"deeply nested JSON",
       [&] {
         writeFile(file(), deep);
         return file();
       },
       deep, "nested more than 256 levels deep", Kept::setAside},
      {"a read-only folder",
       [&] {
         writeFile(file(), precious);
         return file();
       },
       precious, "Permission denied", Kept::inPlace, true},
      {"a read-only folder with a file that cannot be parsed",
       [&] {
         writeFile(file(), "{\"precious\": ");
         return file();
       },
       "{\"precious\": ", "nor moved aside (Permission denied", Kept::inPlace, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(config());
    fs::remove_all(outside());
    fs::create_directories(config());
    fs::create_directories(outside());
    const fs::path keptAt = row.make();
    const auto outsideBefore = outsideEntries();
    const auto linkText = fs::is_symlink(file()) ? fs::read_symlink(file()) : fs::path();
    if (row.readOnlyFolder) {
      // Nobody must reach the folder to find it read-only.
      fs::permissions(folder_.path(), fs::perms(0755));
      fs::permissions(config(), fs::perms(0555));
    }

    const SessionResult result =
        row.readOnlyFolder ? asOrdinaryUser([&] { return session(); }) : session();
    fs::permissions(config(), fs::perms::owner_all, fs::perm_options::add);

    ASSERT_THAT(result.reports, SizeIs(1));
    EXPECT_THAT(result.reports[0], HasSubstr(config().string()));
    EXPECT_THAT(result.reports[0], HasSubstr(row.says));
    EXPECT_TRUE(result.changeHeld) << "the session works in memory";
    EXPECT_EQ(outsideEntries(), outsideBefore) << "nothing is made or left outside the folder";
    if (!linkText.empty()) {
      EXPECT_EQ(fs::read_symlink(file()), linkText);
    }
    if (row.kept == Kept::inPlace) {
      if (fs::is_regular_file(keptAt)) {
        EXPECT_TRUE(readFile(keptAt) == row.bytes);
      }
      EXPECT_THAT(corruptCopies(), SizeIs(0));
      continue;
    }
    // Set aside whole; the next start loads what this session saved.
    const auto copies = corruptCopies();
    ASSERT_THAT(copies, SizeIs(1));
    EXPECT_TRUE(readFile(config() / copies[0]) == row.bytes);
    EXPECT_EQ(fileJson()["added"], true);
    const SessionResult next = session();
    EXPECT_THAT(next.reports, SizeIs(0));
  }
}

}  // namespace
}  // namespace nimbra::linux_backend

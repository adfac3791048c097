// Settings survive a writer killed at any moment: the crash writer
// (SettingsCrashWriter.cpp) saves in a loop and is killed with SIGKILL at
// random moments, hundreds of times. After every kill the file is the
// document of the last completed flush or of the one under way, never cut
// short, nothing is set aside, and the next start loads all of it.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "backends/linux/CrashWriterSettings.h"
#include "backends/linux/JsonSettingsFixture.h"

extern char** environ;

namespace nimbra::linux_backend {
namespace {

using testing::SizeIs;
using namespace nimbra::testing_support;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 300;
// Time for a writer to start and load, far beyond what it needs.
constexpr auto kStartDeadline = std::chrono::seconds(20);

// A running crash writer whose output the test reads.
class Writer {
 public:
  explicit Writer(const fs::path& config) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string program = NIMBRA_SETTINGS_WRITER;
    std::vector<std::string> args = {program, config.string(), kDomain};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
  }
  ~Writer() {
    if (pid_ > 0) kill();
    if (output_ >= 0) ::close(output_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads output until `line` appears or the deadline passes.
  bool waitFor(const std::string& line, Clock::time_point deadline) {
    while (text_.find(line + "\n") == std::string::npos) {
      if (!readUntil(deadline)) return false;
    }
    return true;
  }
  // Reads output until it has reported `count` flushes or the deadline passes.
  bool waitForFlushes(int count, Clock::time_point deadline) {
    while (flushes() < count) {
      if (!readUntil(deadline)) return false;
    }
    return true;
  }
  // Reads output as it comes until the deadline.
  void readFor(Clock::duration time) {
    const auto deadline = Clock::now() + time;
    while (readUntil(deadline)) {
    }
  }
  // SIGKILL; true when that is what ended it. Then reads what it printed.
  bool kill() {
    ::kill(pid_, SIGKILL);
    const bool killed = stop();
    while (readUntil(Clock::time_point::max())) {
    }
    return killed;
  }
  int flushes() const {
    int count = 0;
    for (auto at = text_.find("flushed "); at != std::string::npos;
         at = text_.find("flushed ", at + 1)) {
      ++count;
    }
    return count;
  }
  // The number of the last flush it reported complete, or none.
  std::optional<long> lastFlushed() const {
    const auto at = text_.rfind("flushed ");
    if (at == std::string::npos) return std::nullopt;
    return std::stol(text_.substr(at + 8));
  }

 private:
  // False at end of output or once the deadline has passed.
  bool readUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    pollfd fd{output_, POLLIN, 0};
    if (::poll(&fd, 1, deadline == Clock::time_point::max() ? -1 : static_cast<int>(ms)) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    text_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  bool stop() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  std::string text_;
};

class JsonSettingsCrashTest : public JsonSettingsTest {
 protected:
  // The file as a fresh start loads it: every value of flush `n`, the first
  // run's key, and not one line of complaint.
  void expectLoadsFlush(long n) {
    reports_.clear();
    auto store = domains()->openStore(kDomain);
    for (const auto& [key, value] : crashWriterSettings(n)) {
      EXPECT_EQ(store->value(key), value) << key << " of flush " << n;
    }
    EXPECT_EQ(store->textValue(kCrashWriterOriginKey), "first run");
    EXPECT_THAT(reports_, SizeIs(0));
  }
  // Besides the file, at most the temporary file of the save that was killed;
  // the next start removes it.
  void expectNothingElseInTheFolder() {
    const auto entries = folder_.entries("config");
    EXPECT_THAT(corruptCopies(), SizeIs(0));
    for (const auto& name : entries) {
      EXPECT_TRUE(name == kDomain + ".json" || name.starts_with("." + kDomain + ".json.")) << name;
    }
    EXPECT_LE(entries.size(), 2u);
  }
};

TEST_F(JsonSettingsCrashTest, AWriterKilledAtRandomMomentsLeavesTheLastOrTheNextDocument) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // One kill in ten lands while it starts or loads; the others anywhere in
  // its first or second save, as long as a save takes on this machine.
  std::bernoulli_distribution whileStarting(0.1);
  std::uniform_int_distribution<int> savesBefore(0, 1);
  std::uniform_real_distribution<double> partOfASave(0, 1.2);
  Clock::duration saveTime = std::chrono::milliseconds(10);  // measured as it runs

  long saved = 0;  // the counter the file holds
  int killsAfterAFlush = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Writer writer(config());
    ASSERT_TRUE(writer.started());
    const double part = partOfASave(random);
    if (whileStarting(random)) {
      writer.readFor(std::chrono::duration_cast<Clock::duration>(saveTime * part));
    } else {
      ASSERT_TRUE(writer.waitFor("loaded", Clock::now() + kStartDeadline));
      const auto loaded = Clock::now();
      const int before = savesBefore(random);
      ASSERT_TRUE(writer.waitForFlushes(before, loaded + kStartDeadline));
      if (before > 0) saveTime = (saveTime + (Clock::now() - loaded) / before) / 2;
      writer.readFor(std::chrono::duration_cast<Clock::duration>(saveTime * part));
    }
    ASSERT_TRUE(writer.kill()) << "the writer ended by itself (a failed flush ends it with 3)";

    const auto flushed = writer.lastFlushed();
    if (flushed) {
      ++killsAfterAFlush;
      ASSERT_GT(*flushed, saved);
      saved = *flushed;
    }
    if (saved == 0 && !fs::exists(file())) continue;  // killed before its first save ever
    // The flush under way when it was killed may have replaced the file.
    const auto json = nlohmann::json::parse(readFile(file()), nullptr, false);
    ASSERT_TRUE(json.is_object()) << "the file is cut short or empty";
    const auto counter = json.value("counter", -1.0);
    const auto last = static_cast<double>(saved);
    ASSERT_TRUE(counter == last || counter == last + 1) << "counter " << counter;
    saved = static_cast<long>(counter);
    expectNothingElseInTheFolder();
    expectLoadsFlush(saved);
  }
  // About half land after a completed save; a quarter shows the kills reach the saves.
  EXPECT_GE(killsAfterAFlush, kKills / 4);
}

}  // namespace
}  // namespace nimbra::linux_backend

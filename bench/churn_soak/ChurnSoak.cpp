// The real program (X11 and Qt) under churn on a private Xvfb with openbox
// and picom: fifty windows change every 50 ms while the backdrop is on, the
// mode switches between stationary and compatibility and a random window is
// locked every second. At the end the X server is killed; the program must
// save and end with exit 1, and, started again on a new server, still have
// every setting the soak changed.
//
//   churn_soak [--seconds N] [--program PATH] [--seed N]
//
// Prints crashes, sanitizer reports and X errors in the program's log,
// resident memory with the panel open at the start and the end, and the
// slowest task of the program's loop. Exits 1 on a crash, a sanitizer
// report or a lost setting; never because of a time or a size.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "Churn.h"
#include "ControlLine.h"
#include "ProgramRun.h"
#include "XFixture.h"

namespace nimbra::soak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using x11::testing::XSession;

constexpr std::size_t kWindows = 50;
constexpr auto kStep = 50ms;
// Generous: the sanitizer build on a busy machine starts slowly.
constexpr auto kStartTimeout = 90s;
constexpr auto kReplyTimeout = 15s;

struct Options {
  double seconds = 600;
  std::string program = NIMBRA_PROGRAM;
  std::uint32_t seed = 1;
};

class Soak {
 public:
  explicit Soak(Options options);
  ~Soak();
  int run();

 private:
  void start();
  void startProgram();
  std::optional<std::string> ask(const std::string& request);
  long panelResidentKb();
  void churnFor(Clock::duration length, bool switching);
  void everySecond(Churn& churn);
  void noticeEnd();
  void restartServer();
  void checkSettings();
  int summary();

  Options options_;
  bool keep_ = false;
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  std::unique_ptr<XSession> session_;
  std::unique_ptr<ProgramRun> program_;
  std::vector<std::filesystem::path> logs_;
  std::mt19937 random_;

  int crashes_ = 0;
  std::string crashNote_;
  long rssStartKb_ = 0, rssEndKb_ = 0;
  double slowestReplyMs_ = 0;
  // Replies under churn only: not the start, nor the checks after the restart.
  std::vector<double> replyMs_;
  bool countReplies_ = false;
  std::string slowestRequest_;
  std::string slowestTask_ = "unknown";
  int switches_ = 0, locksAsked_ = 0, locksTaken_ = 0;
  std::uint64_t changes_ = 0;
  std::string mode_ = "stationary";
  std::vector<std::string> lost_;
};

Soak::Soak(Options options) : options_(std::move(options)), random_(options_.seed) {
  char folder[] = "/tmp/nimbra-soak-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("cannot create a folder in /tmp");
  folder_ = folder;
  socket_ = folder_ / "brisval-nimbra" / "control";
  // Settings, the control socket and the language are the soak's own.
  setenv("XDG_CONFIG_HOME", folder, 1);
  setenv("XDG_RUNTIME_DIR", folder, 1);
  setenv("NIMBRA_REPORT_CONTROLS", "1", 1);
  setenv("LANGUAGE", "en", 1);
  std::ofstream(folder_ / "com.brisval.nimbra.json") << R"({"isEnabled": false})";
}

Soak::~Soak() {
  program_.reset();
  session_.reset();
  std::error_code ec;
  if (!keep_) std::filesystem::remove_all(folder_, ec);
}

void Soak::start() {
  auto session = XSession::start({.compositor = true});
  if (!session) throw std::runtime_error("no X session: " + session.error());
  session_ = std::move(*session);
  startProgram();
}

void Soak::startProgram() {
  program_ = std::make_unique<ProgramRun>(options_.program, session_->display(), folder_,
                                          static_cast<int>(logs_.size()));
  logs_.push_back(program_->errors());
  if (!program_->waitLine("status:", kStartTimeout)) {
    throw std::runtime_error("the program did not start; see " + program_->errors().string());
  }
  if (ask("on") != "on") throw std::runtime_error("the program did not switch the backdrop on");
}

std::optional<std::string> Soak::ask(const std::string& request) {
  auto reply = askProgram(socket_, request, kReplyTimeout);
  if (!reply) return std::nullopt;
  if (!countReplies_) return reply->line;
  replyMs_.push_back(reply->took.count());
  if (reply->took.count() > slowestReplyMs_) {
    slowestReplyMs_ = reply->took.count();
    slowestRequest_ = request.substr(0, request.find(' '));
  }
  return reply->line;
}

// Opened from the control socket, as a second start opens it.
long Soak::panelResidentKb() {
  // Not counted among the replies: building the panel is not a pass.
  const auto answer = askProgram(socket_, "show", kReplyTimeout);
  const auto reply = answer ? std::optional(answer->line) : std::nullopt;
  if (reply != "shown") {
    std::fprintf(stderr, "soak: the panel did not open (%s); memory read without it\n",
                 reply.value_or("no reply").c_str());
  } else {
    // A panel still open from before says nothing new.
    program_->waitLine("panel: open", 3s);
  }
  return program_->residentKb();
}

void Soak::everySecond(Churn& churn) {
  const auto mode = ask(mode_ == "stationary" ? "mode compatibility" : "mode stationary");
  if (mode == "stationary" || mode == "compatibility") {
    mode_ = *mode;
    ++switches_;
  }
  const auto shown = churn.open();
  if (shown.empty()) return;
  const auto window =
      shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(random_)];
  ++locksAsked_;
  if (ask("lock " + std::to_string(window)).value_or("").starts_with("locked")) ++locksTaken_;
}

// A program that ended by itself while its server runs has crashed; it is
// started again so the soak goes on.
void Soak::noticeEnd() {
  const auto status = program_->ended();
  if (!status) return;
  ++crashes_;
  if (crashNote_.empty()) {
    crashNote_ =
        (*status < 0 ? std::string("ended by a signal") : "exit " + std::to_string(*status)) +
        ", see " + program_->errors().string();
  }
  startProgram();
  ask(std::string("mode ") + mode_);
}

void Soak::churnFor(Clock::duration length, bool switching) {
  Churn churn(session_->display(), kWindows, static_cast<std::uint32_t>(random_()));
  const auto end = Clock::now() + length;
  auto next = Clock::now();
  auto nextSecond = next + 1s;
  while (Clock::now() < end && churn.connected()) {
    churn.step();
    noticeEnd();
    if (switching && Clock::now() >= nextSecond) {
      everySecond(churn);
      nextSecond += 1s;
    }
    next = std::max(next + kStep, Clock::now() - kStep);
    std::this_thread::sleep_until(next);
  }
  changes_ += churn.changes();
}

void Soak::restartServer() {
  session_->killServer();
  const auto status = program_->waitEnd(30s);
  if (status != 1) {
    ++crashes_;
    if (crashNote_.empty()) {
      crashNote_ = !status ? "still running after its X server went away"
                   : *status < 0
                       ? "ended by a signal when its X server went away"
                       : "exit " + std::to_string(*status) + " when its X server went away";
    }
    program_->stop();
  }
  session_.reset();
  start();
}

// What the soak changed: the backdrop switched on, the last mode. Both in
// the file the program saved and in the program started again.
void Soak::checkSettings() {
  nlohmann::json saved;
  try {
    saved = nlohmann::json::parse(std::ifstream(folder_ / "com.brisval.nimbra.json"));
  } catch (const std::exception&) {
    lost_.push_back("the settings file");
    return;
  }
  const bool compatibility = mode_ == "compatibility";
  if (saved.value("isEnabled", false) != true) lost_.push_back("isEnabled in the file");
  if (saved.value("compatibilityMode", !compatibility) != compatibility)
    lost_.push_back("compatibilityMode in the file");
  if (ask("mode") != mode_) lost_.push_back("the mode in the program started again");
  if (ask("status").value_or("Paused").starts_with("Paused"))
    lost_.push_back("the backdrop switched on, in the program started again");
}

int Soak::summary() {
  int sanitizer = 0, xErrors = 0;
  std::string first;
  for (const auto& log : logs_) {
    const auto found = scanErrors(log);
    sanitizer += found.sanitizerReports;
    xErrors += found.xErrors;
    if (first.empty()) first = found.firstReport;
  }
  std::printf(
      "soak: %.0f s, %zu windows changed every %lld ms (%llu changes), the X server restarted "
      "once\n",
      options_.seconds, kWindows, static_cast<long long>(kStep.count()),
      static_cast<unsigned long long>(changes_));
  std::printf("soak: crashes %d (goal 0)%s%s\n", crashes_, crashNote_.empty() ? "" : ": ",
              crashNote_.c_str());
  std::printf("soak: sanitizer reports %d\n", sanitizer);
  std::printf("soak: X errors in the program's log %d\n", xErrors);
  if (!first.empty()) std::printf("soak: first: %s\n", first.c_str());
  std::printf("soak: resident memory, panel open: start %.1f MB, end %.1f MB, growth %.1f MB\n",
              double(rssStartKb_) / 1024, double(rssEndKb_) / 1024,
              double(rssEndKb_ - rssStartKb_) / 1024);
  std::printf("soak: slowest task of the program's loop under churn: %s\n", slowestTask_.c_str());
  std::sort(replyMs_.begin(), replyMs_.end());
  const auto replyAt = [&](double share) {
    return replyMs_.empty() ? 0.0 : replyMs_[std::size_t(share * double(replyMs_.size() - 1))];
  };
  std::printf("soak: control replies %zu: p50 %.1f ms p99 %.1f ms, slowest %.1f ms (%s)\n",
              replyMs_.size(), replyAt(0.5), replyAt(0.99), slowestReplyMs_,
              slowestRequest_.c_str());
  std::printf("soak: mode switches %d, locks taken %d of %d asked\n", switches_, locksTaken_,
              locksAsked_);
  std::string lost;
  for (const auto& l : lost_) lost += (lost.empty() ? "" : ", ") + l;
  std::printf("soak: settings after the X server restart: %s\n",
              lost.empty() ? "all kept" : ("LOST " + lost).c_str());
  const bool failed = crashes_ > 0 || sanitizer > 0 || !lost_.empty();
  std::printf("soak: %s\n", failed ? "FAILED" : "passed");
  if (failed) {
    keep_ = true;
    std::printf("soak: the program's output and settings are kept in %s\n", folder_.c_str());
  }
  return failed ? 1 : 0;
}

int Soak::run() try {
  start();
  const auto total =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.seconds));
  const auto warmUp = std::min<Clock::duration>(10s, total / 10);
  panelResidentKb();  // the panel's first opening loads what it keeps
  churnFor(warmUp, true);
  rssStartKb_ = panelResidentKb();
  ask("timing");  // the slowest task from here on: passes under churn, not the panel's building
  countReplies_ = true;
  churnFor(total - warmUp, true);
  countReplies_ = false;
  if (auto timing = ask("timing")) slowestTask_ = *timing;
  rssEndKb_ = panelResidentKb();
  restartServer();
  checkSettings();
  churnFor(5s, false);  // the program started again under churn too
  if (program_->ended()) noticeEnd();
  if (const int status = program_->stop(); status != 0) {
    ++crashes_;
    if (crashNote_.empty()) crashNote_ = "exit " + std::to_string(status) + " when asked to stop";
  }
  return summary();
} catch (const std::exception& e) {
  keep_ = true;
  std::printf("soak: FAILED: %s (the program's output is kept in %s)\n", e.what(), folder_.c_str());
  return 1;
}

}  // namespace
}  // namespace nimbra::soak

int main(int argc, char** argv) {
  nimbra::soak::Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seconds")
      options.seconds = std::max(10.0, std::atof(argv[i + 1]));
    else if (arg == "--program")
      options.program = argv[i + 1];
    else if (arg == "--seed")
      options.seed = static_cast<std::uint32_t>(std::atol(argv[i + 1]));
    else {
      std::fprintf(stderr, "usage: churn_soak [--seconds N] [--program PATH] [--seed N]\n");
      return 2;
    }
  }
  return nimbra::soak::Soak(options).run();
}

// The control socket: the running program's server and the command-line
// client, on the Linux main loop in a private runtime folder.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/ControlClient.h"
#include "app/ControlServer.h"
#include "app/InstanceLock.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::app {
namespace {

using namespace std::chrono_literals;

// The Linux loop, counting how often a watched descriptor woke it.
class CountingLoop final : public MainLoop {
 public:
  explicit CountingLoop(MainLoop& inner) : inner_(inner) {}
  TimePoint now() const override { return inner_.now(); }
  void post(Task task) override { inner_.post(std::move(task)); }
  TaskHandle schedule(Duration delay, Task task) override {
    return inner_.schedule(delay, std::move(task));
  }
  TaskHandle repeat(Duration interval, Duration tolerance, Task task) override {
    return inner_.repeat(interval, tolerance, std::move(task));
  }
  TaskHandle watchReadable(int fd, Task onReadable) override {
    return inner_.watchReadable(fd, [this, onReadable = std::move(onReadable)] {
      ++wakeUps;
      onReadable();
    });
  }
  int wakeUps = 0;

 private:
  MainLoop& inner_;
};

class ControlSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = std::filesystem::temp_directory_path() /
               ("nimbra-control-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(runtime_);
    std::filesystem::create_directories(runtime_);
    paths_ = controlPaths([this](std::string_view name) -> std::optional<std::string> {
      if (name == "XDG_RUNTIME_DIR") return runtime_.string();
      return std::nullopt;
    });
    handlers_.toggle = [this] { return called("toggle"); };
    handlers_.on = [this] { return called("on"); };
    handlers_.off = [this] { return called("off"); };
    handlers_.status = [this] { return called("status"); };
    handlers_.show = [this] { return called("show"); };
    handlers_.settings = [this](int page) { return called("settings " + std::to_string(page)); };
  }
  void TearDown() override {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(runtime_, ec);
  }

  std::string called(const std::string& what) {
    calls_.push_back(what);
    return "did " + what;
  }
  void startServer(ControlServerOptions options = {}) { startServerOn(loop_, options); }
  void startServerOn(MainLoop& loop, ControlServerOptions options = {}) {
    auto started = ControlServer::start(loop, paths_, handlers_, options);
    ASSERT_TRUE(started) << started.error().message;
    server_ = std::move(*started);
  }
  // Runs the client on a thread while the loop serves it.
  template <typename F>
  auto whileServing(F client) {
    auto result = std::async(std::launch::async, client);
    while (result.wait_for(0ms) != std::future_status::ready) loop_.runFor(10ms);
    return result.get();
  }
  std::expected<std::string, ControlRequestError> ask(std::string_view request) {
    return whileServing([&] { return sendControlRequest(paths_, request); });
  }
  // A raw exchange: sends `bytes` as they are, then reads until the server
  // closes.
  std::string exchange(const std::string& bytes) {
    return whileServing([&] {
      const int fd = connectRaw();
      if (fd < 0) return std::string("<no connection>");
      (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      std::string reply;
      char buffer[256];
      ssize_t got;
      while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<std::size_t>(got));
      close(fd);
      return reply;
    });
  }
  // A reply, read until the server closes (or for at most 10 s).
  static std::string readAll(int fd) {
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string reply;
    char buffer[256];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
      reply.append(buffer, static_cast<std::size_t>(got));
    return reply;
  }
  int connectRaw() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths_.socket.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  std::filesystem::path runtime_;
  ControlPaths paths_;
  ControlHandlers handlers_;
  std::vector<std::string> calls_;
  linux_backend::PollMainLoop loop_;
  std::unique_ptr<ControlServer> server_;
};

TEST(ControlPathsTest, RuntimeFolderOrAFolderOfTheUsersOwnInTmp) {
  const auto withRuntime = controlPaths([](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_RUNTIME_DIR") return "/run/user/1000";
    if (name == "HOME") return "/home/ann";
    return std::nullopt;
  });
  EXPECT_EQ(withRuntime.socket, "/run/user/1000/brisval-nimbra/control");
  EXPECT_EQ(withRuntime.privateFolder, std::nullopt) << "nobody else can write there";
  EXPECT_EQ(withRuntime.instanceLock, "/run/user/1000/brisval-nimbra/instance.lock");
  const std::string tmp = "/tmp/brisval-nimbra-" + std::to_string(geteuid()) + "/control";
  const struct {
    std::optional<std::string> runtime, cache, home;
    std::string privateFolder;
  } cases[] = {
      {std::nullopt, std::nullopt, "/home/ann", "/home/ann/.cache/brisval-nimbra"},
      {"", "/var/cache/ann", "/home/ann", "/var/cache/ann/brisval-nimbra"},
      {std::nullopt, "relative", "/home/ann", "/home/ann/.cache/brisval-nimbra"},
  };
  for (const auto& c : cases) {
    const auto fallback = controlPaths([&](std::string_view name) -> std::optional<std::string> {
      if (name == "XDG_RUNTIME_DIR") return c.runtime;
      if (name == "XDG_CACHE_HOME") return c.cache;
      if (name == "HOME") return c.home;
      return std::nullopt;
    });
    EXPECT_EQ(fallback.socket, tmp);
    EXPECT_EQ(fallback.privateFolder, c.privateFolder);
    EXPECT_EQ(fallback.instanceLock, c.privateFolder + "/instance.lock");
  }
}

TEST_F(ControlSocketTest, EachRequestReachesItsHandlerAndItsReplyComesBack) {
  startServer();
  struct stat info {};
  ASSERT_EQ(lstat(paths_.folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(paths_.socket.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  for (const std::string request :
       {"toggle", "on", "off", "status", "show", "settings 0", "settings 3"}) {
    auto reply = ask(request);
    ASSERT_TRUE(reply) << request << ": " << reply.error().message;
    EXPECT_EQ(*reply, "did " + request);
  }
  EXPECT_EQ(calls_, (std::vector<std::string>{"toggle", "on", "off", "status", "show", "settings 0",
                                              "settings 3"}));
  EXPECT_EQ(server_->openConnections(), 0u);

  std::ostringstream out, err;
  EXPECT_EQ(whileServing([&] { return runControlCommand(paths_, "status", out, err); }), 0);
  EXPECT_EQ(out.str(), "did status\n");
}

TEST_F(ControlSocketTest, UnknownOrOversizedRequestsGetAnErrorLine) {
  startServer({.maxRequest = 64, .idleTimeout = 5000ms});
  const struct {
    std::string bytes;
    std::string reply;
  } cases[] = {
      {"reboot\n", "error: unknown request"},
      {"\n", "error: unknown request"},
      {"toggle extra\n", "error: unknown request"},
      {"Status\n", "error: unknown request"},
      {"settings\n", "error: unknown request"},
      {"settings 4\n", "error: unknown request"},
      {"settings 12\n", "error: unknown request"},
      {"settings -1\n", "error: unknown request"},
      {std::string(65, 'x') + "\n", "error: request too long"},
      {std::string(10000, 'o'), "error: request too long"},  // no newline at all
      {"status\r\n", "did status"},
      {"off", "did off"},  // the client closes its side instead of a newline
  };
  for (const auto& c : cases) {
    const auto bytes = c.bytes;
    std::string reply;
    if (c.bytes.back() == '\n' || c.bytes.size() > 64) {
      reply = exchange(bytes);
    } else {
      reply = whileServing([&] {
        const int fd = connectRaw();
        (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        std::string r;
        char buffer[256];
        ssize_t got;
        while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
          r.append(buffer, static_cast<std::size_t>(got));
        close(fd);
        return r;
      });
    }
    EXPECT_TRUE(reply.starts_with(c.reply)) << c.bytes.substr(0, 20) << " → " << reply;
    EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 1) << reply;
  }
  EXPECT_EQ(calls_, (std::vector<std::string>{"status", "off"}));
  EXPECT_EQ(server_->openConnections(), 0u);
}

// Measuring tools' requests: the first word picks the handler, the rest is
// its argument; a word nobody offers, or one of the ordinary requests with an
// argument, stays an unknown request.
TEST_F(ControlSocketTest, DiagnosticRequestsReachTheirHandlerWithTheirArgument) {
  handlers_.diagnostics["mode"] = [this](const std::string& argument) {
    return called("mode(" + argument + ")");
  };
  startServer();
  const struct {
    std::string request;
    std::string reply;
  } cases[] = {
      {"mode compatibility", "did mode(compatibility)"},
      {"mode", "did mode()"},
      {"mode a b", "did mode(a b)"},
      {"lock 42", "error: unknown request"},
      {"toggle extra", "error: unknown request"},
      {"Mode stationary", "error: unknown request"},
  };
  for (const auto& c : cases) {
    auto reply = ask(c.request);
    ASSERT_TRUE(reply) << c.request << ": " << reply.error().message;
    EXPECT_TRUE(reply->starts_with(c.reply)) << c.request << " -> " << *reply;
  }
  EXPECT_EQ(calls_, (std::vector<std::string>{"mode(compatibility)", "mode()", "mode(a b)"}));
}

TEST_F(ControlSocketTest, ASilentClientIsDroppedAndOthersAreServedMeanwhile) {
  startServer({.maxRequest = 64, .idleTimeout = 200ms});
  const int silent = connectRaw();
  ASSERT_GE(silent, 0);
  // The silent client holds nothing up.
  auto reply = ask("on");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, "did on");

  // Dropped: the server closes without a reply.
  const auto closed = whileServing([&] {
    char c;
    return recv(silent, &c, 1, 0);
  });
  EXPECT_EQ(closed, 0);
  close(silent);
  EXPECT_EQ(server_->openConnections(), 0u);
}

// Clients that keep their connection open without a word hold a place each,
// up to a fixed number; one more pushes out the one that has waited longest,
// with one line, and a client whose request came with its connection is
// answered without taking a place.
TEST_F(ControlSocketTest, OnlySoManyClientsMayWaitAndARequestThatCameIsStillAnswered) {
  startServer({.maxRequest = 64, .idleTimeout = 10000ms, .maxClients = 4});
  std::vector<int> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(connectRaw());
  ASSERT_TRUE(std::ranges::all_of(silent, [](int fd) { return fd >= 0; }));
  for (int turn = 0; turn < 100 && server_->openConnections() < 4; ++turn) loop_.runFor(10ms);
  ASSERT_EQ(server_->openConnections(), 4u);

  const int extra = connectRaw();
  ASSERT_GE(extra, 0);
  EXPECT_EQ(whileServing([&] { return readAll(silent.front()); }),
            "error: too many connections\n");
  close(silent.front());
  silent.erase(silent.begin());
  EXPECT_EQ(server_->openConnections(), 4u);

  const int ready = connectRaw();
  ASSERT_GE(ready, 0);
  ASSERT_EQ(send(ready, "status\n", 7, MSG_NOSIGNAL), 7);
  EXPECT_EQ(whileServing([&] { return readAll(ready); }), "did status\n");
  close(ready);
  EXPECT_EQ(server_->openConnections(), 4u) << "the waiting ones keep their place";
  // The newcomer that pushed the first one out is served like any other.
  ASSERT_EQ(send(extra, "on\n", 3, MSG_NOSIGNAL), 3);
  EXPECT_EQ(whileServing([&] { return readAll(extra); }), "did on\n");
  close(extra);
  for (int fd : silent) close(fd);
}

// With every descriptor of the process taken, accepting fails; the server
// then leaves its socket alone for a moment instead of being woken again and
// again, and serves the waiting clients once descriptors are free.
TEST_F(ControlSocketTest, OutOfDescriptorsTheSocketPausesInsteadOfSpinning) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' type checks open a pipe of their own the first time they
  // meet a type, which fails once every descriptor is taken and reads as a
  // broken object. The build without sanitizers (the core preset CI runs
  // first) runs this case.
  GTEST_SKIP() << "needs free descriptors for the sanitizers' own checks";
#endif
  CountingLoop counting(loop_);
  startServerOn(counting, {.maxRequest = 64, .idleTimeout = 10000ms, .maxClients = 32,
                           .descriptorPause = 100ms});
  std::vector<int> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(connectRaw());
    ASSERT_GE(waiting.back(), 0);
    ASSERT_EQ(send(waiting.back(), "status\n", 7, MSG_NOSIGNAL), 7);
  }

  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit lowered{std::min<rlim_t>(limit.rlim_cur, 512), limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  counting.wakeUps = 0;
  loop_.runFor(500ms);
  const int wakeUps = counting.wakeUps;
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  // About one wake-up per pause; a spinning socket wakes the loop thousands
  // of times.
  EXPECT_LE(wakeUps, 20);
  EXPECT_TRUE(calls_.empty());

  for (int fd : waiting) {
    EXPECT_EQ(whileServing([&] { return readAll(fd); }), "did status\n");
    close(fd);
  }
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(ControlSocketTest, AStaleSocketIsReplacedAndALiveOneIsNot) {
  // A program that ended without cleaning up left its socket behind.
  ASSERT_TRUE(secureControlFolder(paths_.folder));
  {
    const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths_.socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(dead, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(dead);
  }
  ASSERT_TRUE(std::filesystem::exists(paths_.socket));
  startServer();
  auto reply = ask("status");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, "did status");

  // A second server while the first one listens is told so, and the first
  // one keeps its socket.
  auto second = ControlServer::start(loop_, paths_, handlers_);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().problem, ControlStartProblem::alreadyRunning);
  reply = ask("show");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, "did show");

  server_.reset();
  EXPECT_FALSE(std::filesystem::exists(paths_.socket)) << "the server removes its socket";
}

TEST_F(ControlSocketTest, AnUnsafeFolderIsRefused) {
  const auto elsewhere = runtime_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  chmod(elsewhere.c_str(), 0700);

  std::filesystem::create_directory_symlink(elsewhere, paths_.folder);
  auto started = ControlServer::start(loop_, paths_, handlers_);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().problem, ControlStartProblem::failed);
  EXPECT_NE(started.error().message.find("symbolic link"), std::string::npos)
      << started.error().message;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "control"));
  std::filesystem::remove(paths_.folder);

  ASSERT_EQ(mkdir(paths_.folder.c_str(), 0755), 0);
  chmod(paths_.folder.c_str(), 0755);
  started = ControlServer::start(loop_, paths_, handlers_);
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().message.find("open to other users"), std::string::npos)
      << started.error().message;

  if (geteuid() == 0) {
    chmod(paths_.folder.c_str(), 0700);
    ASSERT_EQ(chown(paths_.folder.c_str(), 65534, 65534), 0);
    started = ControlServer::start(loop_, paths_, handlers_);
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().message.find("another user"), std::string::npos)
        << started.error().message;
    // The client does not talk to a socket in someone else's folder either.
    auto reply = sendControlRequest(paths_, "status");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().problem, ControlRequestProblem::notRunning);
  }
}

TEST_F(ControlSocketTest, AnotherUsersRequestIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  startServer();
  // Opened up by hand so that the other user reaches the socket at all.
  chmod(paths_.folder.c_str(), 0711);
  chmod(paths_.socket.c_str(), 0666);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = connectRaw();
    if (fd < 0) _exit(3);
    (void)send(fd, "off\n", 4, MSG_NOSIGNAL);
    char reply[64] = {};
    (void)recv(fd, reply, sizeof reply - 1, 0);
    _exit(std::string_view(reply).starts_with("error: not allowed") ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) loop_.runFor(10ms);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(calls_.empty());
}

// Without XDG_RUNTIME_DIR the folder is a name in the shared /tmp (here a
// stand-in), which anyone can take first. Whatever was put there, the server
// moves to the user's private folder, says why, and the client finds it.
TEST_F(ControlSocketTest, ANameTakenInTmpMovesTheSocketToThePrivateFolder) {
  // Short names: a socket's path has room for 107 bytes.
  const auto tmp = runtime_ / "t";
  const auto cache = runtime_ / "c";
  std::filesystem::create_directories(tmp);
  paths_ = controlPaths(
      [&](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_CACHE_HOME") return cache.string();
        return std::nullopt;
      },
      tmp);
  ASSERT_TRUE(paths_.privateFolder);
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> take;
    const char* why;
    bool needsRoot;
  } cases[] = {
      {"a folder of another user",
       [](const auto& p) {
         mkdir(p.c_str(), 0700);
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       },
       "belongs to another user", true},
      {"an open folder of another user",
       [](const auto& p) {
         mkdir(p.c_str(), 0777);
         chmod(p.c_str(), 0777);
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       },
       "belongs to another user", true},
      {"a symbolic link",
       [&](const auto& p) { std::filesystem::create_directory_symlink(runtime_, p); },
       "symbolic link", false},
      {"a file", [](const auto& p) { std::ofstream(p) << "x"; }, "is not a folder", false},
      {"a folder open to everyone",
       [](const auto& p) {
         mkdir(p.c_str(), 0777);
         chmod(p.c_str(), 0777);
       },
       "open to other users", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;
    std::filesystem::remove_all(paths_.folder);
    c.take(paths_.folder);
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(server_->socket(), *paths_.privateSocket());
    EXPECT_NE(server_->notice().find(c.why), std::string::npos) << server_->notice();
    EXPECT_NE(server_->notice().find(paths_.privateSocket()->string()), std::string::npos);
    struct stat info {};
    ASSERT_EQ(lstat(paths_.privateFolder->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    auto reply = ask("status");
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, "did status");
    server_.reset();
  }
  // Once the name is free again, the socket is back in /tmp.
  std::filesystem::remove_all(paths_.folder);
  ASSERT_NO_FATAL_FAILURE(startServer());
  EXPECT_EQ(server_->socket(), paths_.socket);
  EXPECT_EQ(server_->notice(), "");
}

// The instance lock: held by one, refused to the next, free again once the
// holder lets go; never taken through a link or in someone else's folder.
TEST_F(ControlSocketTest, TheInstanceLockIsHeldByOneAtATime) {
  const auto lockFile = runtime_ / "own" / "instance.lock";
  {
    auto first = InstanceLock::acquire(lockFile);
    ASSERT_TRUE(first) << first.error().message;
    struct stat info {};
    ASSERT_EQ(lstat(lockFile.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    auto second = InstanceLock::acquire(lockFile);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().problem, InstanceLockProblem::heldByAnother);
    // Another process sees it held as well.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto other = InstanceLock::acquire(lockFile);
      _exit(!other && other.error().problem == InstanceLockProblem::heldByAnother ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_TRUE(InstanceLock::acquire(lockFile)) << "free once the first one is gone";

  std::filesystem::remove(lockFile);
  std::filesystem::create_symlink(runtime_ / "elsewhere", lockFile);
  auto linked = InstanceLock::acquire(lockFile);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().problem, InstanceLockProblem::failed);
  EXPECT_FALSE(std::filesystem::exists(runtime_ / "elsewhere"));
}

// Titles in a reply reach the client escaped and whole: a newline of theirs
// does not cut the reply, no control character reaches the terminal.
TEST_F(ControlSocketTest, RepliesCarryOtherProgramsTitlesEscaped) {
  handlers_.status = [] { return std::string("Active; Editor \u2014 a\nb\x1b]0;x\x07\xff"); };
  startServer();
  const std::string escaped = "Active; Editor \u2014 a\\nb\\e]0;x\\x07\ufffd";
  auto reply = ask("status");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, escaped);

  std::ostringstream out, err;
  EXPECT_EQ(whileServing([&] { return runControlCommand(paths_, "status", out, err); }), 0);
  EXPECT_EQ(out.str(), escaped + "\n");
}

TEST_F(ControlSocketTest, WithNobodyListeningTheCommandExitsThree) {
  std::ostringstream out, err;
  EXPECT_EQ(runControlCommand(paths_, "off", out, err), kExitNoInstance) << "no folder";
  EXPECT_NE(err.str().find("no instance"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");

  startServer();
  server_.reset();  // the folder stays, the socket is gone
  err.str("");
  EXPECT_EQ(runControlCommand(paths_, "off", out, err), kExitNoInstance) << "no socket";
  EXPECT_NE(err.str().find("no instance"), std::string::npos) << err.str();
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace nimbra::app

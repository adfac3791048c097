// The control socket: the running program's server and the command-line
// client, on the Linux main loop in a private runtime folder.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include "app/ControlClient.h"
#include "app/ControlServer.h"
#include "backends/linux/PollMainLoop.h"

namespace nimbra::app {
namespace {

using namespace std::chrono_literals;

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
  void startServer(ControlServerOptions options = {}) {
    auto started = ControlServer::start(loop_, paths_, handlers_, options);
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
    return std::nullopt;
  });
  EXPECT_EQ(withRuntime.socket, "/run/user/1000/brisval-nimbra/control");
  for (auto runtime : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    const auto fallback = controlPaths([&](std::string_view) { return runtime; });
    EXPECT_EQ(fallback.socket, "/tmp/brisval-nimbra-" + std::to_string(geteuid()) + "/control");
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

/*
 * Runs a Python https server script as a child process that has its own certificate folder, and
 * talks to it through two pipes. The constructor keeps the write end of the child's stdin open for
 * the object's lifetime and reads the child's stdout only once, to learn the port. Any failure
 * leaves port_ at 0, which running() reports as false. The destructor closes stdin, sends SIGTERM
 * and waits for the child to exit.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/linux/TestSupport.h"

extern char** environ;

namespace nimbra::linux_update {

// The test's own https server (feed_server.py) on 127.0.0.1, with its own
// certificate authority. Started once per test program; ends with it.
class FeedServer {
 public:
  FeedServer() {
    if (folder_.path().empty()) return;
    int in[2];
    int out[2];
    // Both pipes are created close-on-exec. The dup2 file actions give the child plain copies on
    // descriptors 0 and 1, so only those two ends survive into the child.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string python = NIMBRA_PYTHON;
    std::string script = NIMBRA_FEED_SERVER;
    std::string dir = folder_.path().string();
    char* argv[] = {python.data(), script.data(), dir.data(), nullptr};
    const bool spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    if (spawned) port_ = readPort(out[0]);
    ::close(out[0]);
  }
  ~FeedServer() {
    if (stdin_ >= 0) ::close(stdin_);  // the server ends when its input closes
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  FeedServer(const FeedServer&) = delete;
  FeedServer& operator=(const FeedServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  std::filesystem::path authority() const { return folder_ / "ca.pem"; }
  std::string address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }
  void put(const std::string& name, const std::string& contents) const {
    std::ofstream(folder_ / "www" / name, std::ios::binary) << contents;
  }

 private:
  // Certificates take openssl a moment; a bounded wait for the port line.
  static int readPort(int fd) {
    std::string line;
    pollfd p{fd, POLLIN, 0};
    // Reads until a newline arrives, and each poll waits at most 30 seconds. atoi turns "43517\n"
    // into 43517 and turns text with no leading digits into 0, so a server that fails to start
    // shows as not running.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
      char buf[64];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    return std::atoi(line.c_str());
  }

  testing_support::TempFolder folder_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace nimbra::linux_update

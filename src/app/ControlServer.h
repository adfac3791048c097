#pragma once

// The program's control socket: a second start, and `brisval-nimbra --on`
// and friends, reach the running program through a Unix socket in a folder
// only the user can enter.
//
// Line protocol, one request per connection: the client sends one of
// `toggle`, `on`, `off`, `status` or `show` and a newline; the program sends
// back one line and closes. Anything else, or a request longer than
// `maxRequest`, gets a line starting with "error:".

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/MainLoop.h"
#include "preferences/Environment.h"

namespace nimbra::app {

struct ControlPaths {
  std::filesystem::path folder;
  std::filesystem::path socket;
  // Where the socket goes instead when `folder`, a name in the shared /tmp,
  // is taken by someone else: a folder of the user's own, mode 0700. None
  // under XDG_RUNTIME_DIR, which only the user can write.
  std::optional<std::filesystem::path> privateFolder;
  // The file whose lock the running instance holds; it lives where nobody
  // else can create it first (the runtime folder, or the private folder).
  std::filesystem::path instanceLock;

  // The socket in the private folder.
  std::optional<std::filesystem::path> privateSocket() const;
};

// $XDG_RUNTIME_DIR/brisval-nimbra/control, or /tmp/brisval-nimbra-<uid>/control
// when XDG_RUNTIME_DIR is unset or empty, with $XDG_CACHE_HOME/brisval-nimbra
// (default ~/.cache/brisval-nimbra) as the private folder. `sharedTemporary`
// stands for /tmp.
ControlPaths controlPaths(const EnvironmentReader& environment,
                          const std::filesystem::path& sharedTemporary = "/tmp");

// Creates `folder` with mode 0700 when it is missing (and its parents, as
// the user's umask says, with `parents`), then checks that it is a real
// folder (not a symbolic link), owned by this user and closed to everyone
// else. The reason when it is not.
std::expected<void, std::string> secureControlFolder(const std::filesystem::path& folder,
                                                     bool parents = false);

// What each request does; each returns the reply line (without newline).
struct ControlHandlers {
  std::function<std::string()> toggle;
  std::function<std::string()> on;
  std::function<std::string()> off;
  std::function<std::string()> status;
  std::function<std::string()> show;
  // `settings N`: the settings window on page N (0 to 3).
  std::function<std::string(int page)> settings;
  // Requests for measuring tools, such as `mode compatibility`: the first
  // word picks the handler, the rest of the line is its argument. None are
  // offered unless the program runs with NIMBRA_REPORT_CONTROLS=1.
  std::map<std::string, std::function<std::string(const std::string& argument)>> diagnostics;
};

struct ControlServerOptions {
  std::size_t maxRequest = 64;
  // A client that has not sent its request by then is dropped.
  std::chrono::milliseconds idleTimeout{3000};
  // Clients waiting for their request at once. A client whose request has
  // come with its connection is answered at once and never counts; when one
  // more has to wait, the one that has waited longest gets an error line
  // and is closed, so that a flood of silent connections cannot keep a
  // real request out.
  std::size_t maxClients = 32;
  // When the process (or the system) runs out of descriptors, the socket is
  // left alone this long instead of being asked again and again.
  std::chrono::milliseconds descriptorPause{100};
};

enum class ControlStartProblem {
  alreadyRunning,  // another program answers on the socket
  failed,          // the folder or the socket cannot be set up
};

struct ControlStartError {
  ControlStartProblem problem;
  std::string message;
};

// Listens on the socket through the main loop; never blocks it. Main thread
// only. Removes the socket when destroyed.
class ControlServer {
 public:
  // Sets up the folder and the socket; a stale socket nobody listens on is
  // replaced. When the folder is taken by someone else and there is a
  // private folder, the socket goes there.
  static std::expected<std::unique_ptr<ControlServer>, ControlStartError> start(
      MainLoop& loop, const ControlPaths& paths, ControlHandlers handlers,
      ControlServerOptions options = {});
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Connections accepted and not yet answered or dropped.
  std::size_t openConnections() const { return clients_.size(); }
  const std::filesystem::path& socket() const { return socket_; }
  // Why the socket is not in its usual folder; empty when it is.
  const std::string& notice() const { return notice_; }

 private:
  struct Client {
    int fd = -1;
    std::string request;
    TaskHandle readable;
    TaskHandle idle;
  };

  ControlServer(MainLoop& loop, std::filesystem::path socket, int fd, ControlHandlers handlers,
                ControlServerOptions options);
  void accept();
  void pauseListening();
  void read(std::uint64_t id);
  void answer(std::uint64_t id, const std::string& request);
  void finish(std::uint64_t id, const std::string& reply);
  void drop(std::uint64_t id);
  std::string reply(const std::string& request);
  std::string diagnostic(const std::string& request);

  MainLoop& loop_;
  std::filesystem::path socket_;
  std::string notice_;
  int fd_;
  ControlHandlers handlers_;
  ControlServerOptions options_;
  TaskHandle listening_;
  TaskHandle resume_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
};

}  // namespace nimbra::app

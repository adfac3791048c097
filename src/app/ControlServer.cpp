/*
 * Server side of the control socket: chooses the paths of the control folder, socket and instance
 * lock, secures the folder, binds a non-blocking listening Unix socket and answers one request
 * line per connection through the main loop. start uses the shared folder, or the private one when
 * the shared one fails its checks; it reclaims a socket nobody answers on and hands the descriptor
 * to the constructor, which watches it. accept admits connections from the same user into
 * clients_. read gathers bytes until a newline or end of stream, answer and reply pick the
 * handler, and finish sends one escaped line. Each client in the table has its read watch and idle
 * timer, and every way out goes through drop, which cancels both and closes the descriptor.
 */
#include "app/ControlServer.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "model/UnicodeText.h"
#include "platform/TaskLabel.h"

namespace nimbra::app {

namespace {

// For example, "cannot bind /x" with EADDRINUSE becomes "cannot bind /x: Address already in use".
std::string errnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A path whose bytes plus NUL do not fit in sun_path gives none; otherwise the NUL is copied too.
std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto& text = path.native();
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Whether a program accepts connections on `address`.
bool someoneListens(const sockaddr_un& address) {
  // A failure to create the probe counts as nobody listening.
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool listens =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // errno is saved before close, which may change it.
  const int error = errno;
  close(probe);
  // Anything but "refused" (a full backlog, say) counts as someone being there.
  return listens || (error != ECONNREFUSED && error != ENOENT);
}

}  // namespace

// Gives none exactly when there is no private folder, so a caller holding privateFolder may
// dereference the result.
std::optional<std::filesystem::path> ControlPaths::privateSocket() const {
  if (!privateFolder) return std::nullopt;
  return *privateFolder / "control";
}

// With XDG_RUNTIME_DIR set, the folder and the lock both lie in <runtime>/brisval-nimbra and there
// is no private folder. Otherwise the folder lies in the shared temporary folder, named with the
// effective uid (e.g. "-1000"), and the private folder goes under the first absolute one of
// XDG_CACHE_HOME, HOME/.cache or the passwd home. The lock lives in the private folder when there
// is one. The socket is always "control" in the shared folder.
ControlPaths controlPaths(const EnvironmentReader& environment,
                          const std::filesystem::path& sharedTemporary) {
  ControlPaths paths;
  if (auto runtime = environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    paths.folder = std::filesystem::path(*runtime) / "brisval-nimbra";
    paths.instanceLock = paths.folder / "instance.lock";
  } else {
    paths.folder = sharedTemporary / ("brisval-nimbra-" + std::to_string(geteuid()));
    std::filesystem::path cache;
    if (auto xdg = environment("XDG_CACHE_HOME"); xdg && xdg->starts_with('/')) {
      cache = *xdg;
    } else if (auto home = environment("HOME"); home && home->starts_with('/')) {
      cache = std::filesystem::path(*home) / ".cache";
    } else if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir &&
                                                           user->pw_dir[0] == '/') {
      cache = std::filesystem::path(user->pw_dir) / ".cache";
    }
    if (!cache.empty()) {
      paths.privateFolder = cache / "brisval-nimbra";
      paths.instanceLock = *paths.privateFolder / "instance.lock";
    } else {
      paths.instanceLock = paths.folder / "instance.lock";
    }
  }
  paths.socket = paths.folder / "control";
  return paths;
}

// mkdir creates the folder with mode 0700. An existing one (EEXIST) is accepted only if lstat
// shows a real folder owned by the effective uid with no group or other bits: a 0755 folder fails
// as open to other users.
std::expected<void, std::string> secureControlFolder(const std::filesystem::path& folder,
                                                     bool parents) {
  if (parents && folder.has_parent_path()) {
    std::error_code ignored;  // a missing parent shows in mkdir below
    std::filesystem::create_directories(folder.parent_path(), ignored);
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(errnoText("cannot create " + folder.string(), errno));
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0)
    return std::unexpected(errnoText("cannot read " + folder.string(), errno));
  if (S_ISLNK(info.st_mode))
    return std::unexpected(folder.string() + " is a symbolic link; refusing to use it");
  if (!S_ISDIR(info.st_mode)) return std::unexpected(folder.string() + " is not a folder");
  if (info.st_uid != geteuid())
    return std::unexpected(folder.string() + " belongs to another user");
  if ((info.st_mode & 077) != 0)
    return std::unexpected(folder.string() + " is open to other users");
  return {};
}

// The private folder is used only when the shared one fails its checks, and notice keeps the
// reason together with the socket actually used.
std::expected<std::unique_ptr<ControlServer>, ControlStartError> ControlServer::start(
    MainLoop& loop, const ControlPaths& paths, ControlHandlers handlers,
    ControlServerOptions options) {
  auto fail = [](std::string message) {
    return std::unexpected(ControlStartError{ControlStartProblem::failed, std::move(message)});
  };
  std::filesystem::path socketPath = paths.socket;
  std::string notice;
  if (auto secured = secureControlFolder(paths.folder); !secured) {
    // Someone else took the shared name first: the user's own folder does.
    if (!paths.privateFolder) return fail(secured.error());
    if (auto own = secureControlFolder(*paths.privateFolder, true); !own) {
      return fail(secured.error() + "; " + own.error());
    }
    socketPath = *paths.privateSocket();
    notice = secured.error() + "; the control socket is " + socketPath.string();
  }
  const auto address = socketAddress(socketPath);
  if (!address) return fail("the socket path is too long: " + socketPath.string());

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(errnoText("cannot create a socket", errno));
  auto bindIt = [&] {
    return bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
  };
  // EADDRINUSE means the path already exists. If something answers there, start reports
  // alreadyRunning; otherwise the file is removed and binding is tried once more.
  bool bound = bindIt();
  if (!bound && errno == EADDRINUSE) {
    if (someoneListens(*address)) {
      close(fd);
      return std::unexpected(
          ControlStartError{ControlStartProblem::alreadyRunning,
                            "another instance answers on " + socketPath.string()});
    }
    // Left behind by a program that ended without removing it.
    unlink(socketPath.c_str());
    bound = bindIt();
  }
  if (!bound) {
    const int error = errno;
    close(fd);
    return fail(errnoText("cannot bind " + socketPath.string(), error));
  }
  // The socket is restricted to 0600 before listen with a backlog of 8. On failure the file just
  // bound is removed again.
  if (chmod(socketPath.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
    const int error = errno;
    close(fd);
    unlink(socketPath.c_str());
    return fail(errnoText("cannot listen on " + socketPath.string(), error));
  }
  auto server = std::unique_ptr<ControlServer>(
      new ControlServer(loop, socketPath, fd, std::move(handlers), std::move(options)));
  server->notice_ = std::move(notice);
  return server;
}

ControlServer::ControlServer(MainLoop& loop, std::filesystem::path socket, int fd,
                             ControlHandlers handlers, ControlServerOptions options)
    : loop_(loop),
      socket_(std::move(socket)),
      fd_(fd),
      handlers_(std::move(handlers)),
      options_(options) {
  // The watch captures this, so the destructor must cancel it before the object goes away.
  listening_ = loop_.watchReadable(fd_, [this] { accept(); });
}

// Watches and timers are cancelled before their descriptors close, so no callback runs on a closed
// or reused descriptor. Removing the socket file lets a later start bind without finding a
// leftover.
ControlServer::~ControlServer() {
  listening_.cancel();
  resume_.cancel();
  for (auto& [id, client] : clients_) {
    client->readable.cancel();
    client->idle.cancel();
    close(client->fd);
  }
  close(fd_);
  unlink(socket_.c_str());
}

void ControlServer::accept() {
  // The listening socket is non-blocking, so accepting repeats until EAGAIN and takes every queued
  // connection in one wakeup.
  for (;;) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors or memory: the waiting connection stays queued
      // and the socket stays readable, so asking again at once would spin.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        pauseListening();
      }
      return;  // EAGAIN: nobody else waiting
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    // Peers whose uid differs from the effective uid, or whose credentials cannot be read, get one
    // refusal line and are closed without entering clients_.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
      static constexpr char refusal[] = "error: not allowed\n";
      (void)send(fd, refusal, sizeof refusal - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      continue;
    }
    const auto id = nextId_++;
    auto client = std::make_unique<Client>();
    client->fd = fd;
    clients_.emplace(id, std::move(client));
    // Most clients send their request with the connection: answered now,
    // they never wait in the table.
    read(id);
    auto it = clients_.find(id);
    if (it == clients_.end()) continue;
    // Identifiers grow: the first one has waited longest.
    while (clients_.size() > options_.maxClients) {
      finish(clients_.begin()->first, "error: too many connections");
    }
    it = clients_.find(id);
    if (it == clients_.end()) continue;
    it->second->readable = loop_.watchReadable(fd, [this, id] { read(id); });
    // A client still silent after idleTimeout is dropped with no reply.
    it->second->idle = loop_.schedule(options_.idleTimeout, [this, id] { drop(id); });
  }
}

// Listening stops for descriptorPause and then restarts by watching the socket again; resume_
// holds the timer so the destructor can cancel it.
void ControlServer::pauseListening() {
  listening_.cancel();
  resume_ = loop_.schedule(options_.descriptorPause, [this] {
    listening_ = loop_.watchReadable(fd_, [this] { accept(); });
  });
}

void ControlServer::read(std::uint64_t id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  auto& client = *it->second;
  char buffer[256];
  for (;;) {
    // The descriptor is drained without blocking. EAGAIN keeps the client waiting for more, and
    // any other error drops it.
    const ssize_t got = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      drop(id);
      return;
    }
    if (got == 0) {
      // The client closed its side: what came is the request, if anything.
      if (client.request.empty()) {
        drop(id);
      } else {
        answer(id, client.request);
      }
      return;
    }
    client.request.append(buffer, static_cast<std::size_t>(got));
    // Only the part before the first newline is answered, and anything after it is ignored. The
    // length limit applies only while no newline has come.
    if (const auto newline = client.request.find('\n'); newline != std::string::npos) {
      answer(id, client.request.substr(0, newline));
      return;
    }
    if (client.request.size() > options_.maxRequest) {
      finish(id, "error: request too long");
      return;
    }
  }
}

void ControlServer::answer(std::uint64_t id, const std::string& request) {
  // The label names this work for the platform's task reporting while the request is handled.
  TaskLabel::name("control request");
  std::string line = request;
  // A trailing CR is removed, so "status\r\n" works like "status\n". A line found inside the last
  // chunk read can exceed maxRequest, since read tests the length only when no newline has come;
  // so the length is tested again here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > options_.maxRequest) {
    finish(id, "error: request too long");
    return;
  }
  finish(id, reply(line));
}

// Only the forms handled here are accepted: "settings 2" calls the settings handler with 2, while
// "settings 4" or "settings 02" fall through to diagnostic. A named request without a handler
// answers "error: not available".
std::string ControlServer::reply(const std::string& request) {
  // Exactly "settings 0" to "settings 3": the page is one digit, nothing else.
  if (request.size() == 10 && request.starts_with("settings ") && request[9] >= '0' &&
      request[9] <= '3') {
    if (!handlers_.settings) return "error: not available";
    return handlers_.settings(request[9] - '0');
  }
  const std::function<std::string()>* handler = nullptr;
  if (request == "toggle") handler = &handlers_.toggle;
  if (request == "on") handler = &handlers_.on;
  if (request == "off") handler = &handlers_.off;
  if (request == "status") handler = &handlers_.status;
  if (request == "show") handler = &handlers_.show;
  if (!handler) return diagnostic(request);
  if (!*handler) return "error: not available";
  return (*handler)();
}

// The first word picks the diagnostic and the rest after the first space is its argument: "trace
// on x" gives handler "trace" the argument "on x", and a request with no space gives an empty
// argument.
std::string ControlServer::diagnostic(const std::string& request) {
  const auto space = request.find(' ');
  const auto it = handlers_.diagnostics.find(request.substr(0, space));
  if (it == handlers_.diagnostics.end() || !it->second)
    return "error: unknown request (toggle, on, off, status, show or settings 0-3)";
  return it->second(space == std::string::npos ? std::string() : request.substr(space + 1));
}

// Every reply is one line sent without waiting, and the client is always dropped afterwards, so
// each connection gets at most one answer.
void ControlServer::finish(std::uint64_t id, const std::string& reply) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  // A fresh socket's buffer holds a short line whole; a client that does not
  // read loses the rest rather than holding up the loop. Titles in the reply
  // come from other programs: escaped, no newline of theirs cuts it short.
  const std::string line = printableText(reply) + "\n";
  (void)send(it->second->fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  drop(id);
}

// An id that is already gone is ignored, so a timer and a read may both try to drop the same
// client. The entry is moved out before erase, so cancelling and closing still have the client to
// work on.
void ControlServer::drop(std::uint64_t id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  auto client = std::move(it->second);
  clients_.erase(it);
  client->readable.cancel();
  client->idle.cancel();
  close(client->fd);
}

}  // namespace nimbra::app

/*
 * Client side of the control socket: connects to a running instance's Unix socket, sends one
 * request line and returns the first line of the reply. requestThrough first checks that the
 * folder is the user's own, then sorts every failure into notRunning or failed and reads until the
 * instance closes the connection. sendControlRequest tries the shared folder and turns to the
 * private one only when nobody answers there. runControlCommand turns the result into printed
 * output and an exit status.
 */
#include "app/ControlClient.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "model/UnicodeText.h"

namespace nimbra::app {

namespace {

std::unexpected<ControlRequestError> failure(ControlRequestProblem problem, std::string message) {
  return std::unexpected(ControlRequestError{problem, std::move(message)});
}

// Owns one descriptor and closes it when the scope ends, so every early return of requestThrough
// closes the socket. Copying is deleted so the descriptor cannot be closed twice. A negative
// value, from a failed socket call, is not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::expected<std::string, ControlRequestError> requestThrough(const std::filesystem::path& folder,
                                                              const std::filesystem::path& socketPath,
                                                              std::string_view request,
                                                              std::chrono::milliseconds timeout) {
  // Only a folder of this user's own can hold a socket worth talking to.
  struct stat info {};
  // lstat does not follow links, so a symbolic link is refused below. A folder that cannot be read
  // at all, such as a missing one, means no instance.
  if (lstat(folder.c_str(), &info) != 0) {
    return failure(ControlRequestProblem::notRunning, "no instance of brisval-nimbra is running");
  }
  if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return failure(
        ControlRequestProblem::notRunning,
        folder.string() + " is not a folder of this user's own; no instance can be reached");
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path plus its NUL must fit in sun_path; the memcpy copies the NUL as well.
  if (socketPath.native().size() >= sizeof address.sun_path) {
    return failure(ControlRequestProblem::failed,
                   "the socket path is too long: " + socketPath.string());
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size() + 1);

  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0)
    return failure(ControlRequestProblem::failed, std::string("socket: ") + std::strerror(errno));
  // The timeout is split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs, and the
  // default 5000 ms gives 5 s and 0 µs.
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  // ECONNREFUSED (a socket nobody listens on) or ENOENT (no socket) means notRunning, which is
  // what lets the private folder be tried and leads to exit status 3.
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT) {
      return failure(ControlRequestProblem::notRunning, "no instance of brisval-nimbra is running");
    }
    return failure(ControlRequestProblem::failed,
                   "cannot reach the running instance: " + std::string(std::strerror(errno)));
  }
  const std::string line = std::string(request) + "\n";
  // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal, and a partial send
  // also counts as failure.
  if (send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    return failure(ControlRequestProblem::failed,
                   "cannot send the request: " + std::string(std::strerror(errno)));
  }
  std::string reply;
  char buffer[512];
  // Reads until the instance closes the connection, and stops early past 4096 bytes. A timeout
  // shows up as a recv error and is reported as failed.
  for (;;) {
    const ssize_t got = recv(fd.get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      return failure(ControlRequestProblem::failed,
                     "no answer from the running instance: " + std::string(std::strerror(errno)));
    }
    if (got == 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    if (reply.size() > 4096) break;
  }
  // Only the first line counts; nothing before a newline or no data at all means no answer.
  if (const auto newline = reply.find('\n'); newline != std::string::npos) reply.resize(newline);
  if (reply.empty())
    return failure(ControlRequestProblem::failed, "the running instance closed without answering");
  return reply;
}

}  // namespace

std::expected<std::string, ControlRequestError> sendControlRequest(
    const ControlPaths& paths, std::string_view request, std::chrono::milliseconds timeout) {
  auto reply = requestThrough(paths.folder, paths.socket, request, timeout);
  // An instance that found the shared folder taken listens in the private one.
  if (!reply && reply.error().problem == ControlRequestProblem::notRunning && paths.privateFolder) {
    return requestThrough(*paths.privateFolder, *paths.privateSocket(), request, timeout);
  }
  return reply;
}

int runControlCommand(const ControlPaths& paths, std::string_view request, std::ostream& out,
                      std::ostream& err) {
  auto reply = sendControlRequest(paths, request);
  if (!reply) {
    err << "brisval-nimbra: " << reply.error().message << std::endl;
    // Exit status 3 means no instance; any other failure gives 1.
    return reply.error().problem == ControlRequestProblem::notRunning ? kExitNoInstance : 1;
  }
  // The reply carries window titles: nothing in it may act on the terminal.
  out << printableText(*reply) << std::endl;
  // A reply that begins with "error:" is still printed but gives exit status 1.
  return reply->starts_with("error:") ? 1 : 0;
}

}  // namespace nimbra::app

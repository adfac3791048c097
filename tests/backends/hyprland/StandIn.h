/*
 * Serves two Unix sockets in a fresh mkdtemp folder, .socket.sock for requests and .socket2.sock
 * for events, from one background thread that polls both every 20 ms. A readable event socket adds
 * an accepted client to eventClients_; a readable request socket accepts one connection, reads one
 * request, records it in seen_ unless empty, writes answer_'s reply and closes. seen_ and
 * eventClients_ are shared with the test thread under mutex_, and stop_ ends the loop; the
 * destructor joins the thread before closing the sockets and removing the folder.
 */
#pragma once

// A stand-in Hyprland for tests: a request socket in a fresh folder that
// answers each connection's one request through `answer` and closes it, as
// Hyprland does, noting the requests; and an event socket whose clients get
// what send() writes.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbra::hyprland {

class StandIn {
 public:
  using Answer = std::function<std::string(const std::string&)>;
  // Both sockets are bound and listening before the thread starts, so a test can connect as soon
  // as construction returns.
  explicit StandIn(Answer answer) : answer_(std::move(answer)) {
    char folder[] = "/tmp/nimbra-hypr.XXXXXX";
    folder_ = ::mkdtemp(folder);
    requests_ = listen(folder_ / ".socket.sock");
    events_ = listen(folder_ / ".socket2.sock");
    thread_ = std::thread([this] { serve(); });
  }
  // The thread sees stop_ within one 20 ms poll; joining first keeps it from using descriptors
  // closed below.
  ~StandIn() {
    stop_ = true;
    thread_.join();
    for (int fd : eventClients_) ::close(fd);
    ::close(requests_);
    ::close(events_);
    std::filesystem::remove_all(folder_);
  }
  const std::filesystem::path& folder() const { return folder_; }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Writes to every connected event client; false when none is connected.
  bool send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    // MSG_NOSIGNAL keeps a client that has gone from raising SIGPIPE; a failed write is ignored.
    for (int fd : eventClients_) (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return !eventClients_.empty();
  }
  void dropEventClients() {
    std::lock_guard lock(mutex_);
    for (int fd : eventClients_) ::close(fd);
    eventClients_.clear();
  }
  int eventClients() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(eventClients_.size());
  }

 private:
  static int listen(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is cut to fit sun_path and stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(fd, 8);
    return fd;
  }
  void serve() {
    while (!stop_) {
      pollfd p[2] = {{requests_, POLLIN, 0}, {events_, POLLIN, 0}};
      // The 20 ms timeout lets the loop check stop_ even when nothing arrives.
      if (::poll(p, 2, 20) <= 0) continue;
      if (p[1].revents & POLLIN) {
        const int client = ::accept4(events_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(mutex_);
        if (client >= 0) eventClients_.push_back(client);
      }
      if (p[0].revents & POLLIN) answerOne();
    }
  }
  void answerOne() {
    const int client = ::accept4(requests_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    char buffer[8192];
    // One recv of at most 8192 bytes is taken as the whole request.
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    const std::string request(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Nothing is recorded for it, so HyprlandIpc::open's probe never shows in requests().
    if (request.empty()) {  // a connection probe
      ::close(client);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(request);
    }
    // answer_ runs outside the lock, so a slow answer does not hold up requests() or send().
    const auto answer = answer_(request);
    (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(client);
  }

  Answer answer_;
  std::filesystem::path folder_;
  int requests_ = -1;
  int events_ = -1;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::vector<int> eventClients_;
};

}  // namespace nimbra::hyprland

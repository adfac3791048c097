/*
 * Imitates a compositor for tests. The constructor makes a fresh folder, binds a Unix stream
 * socket in it, and starts a thread that accepts one connection for each Serve, in order. Each
 * Serve gets a new decoder and its connection, which is closed when the Serve returns. The
 * destructor joins that thread, so it waits until every Serve has been connected to and has
 * returned. receive and send frame messages with the sway IPC decoder and encoder.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sway/SwayIpc.h"

namespace nimbra::sway {

// A compositor stand-in: listens on a socket in a fresh folder and runs
// `serve` on each connection, in order, on a thread of its own.
class StandIn {
 public:
  using Serve = std::function<void(int fd, MessageDecoder& in)>;
  // mkdtemp fills in the XXXXXX of folder in place. address{} zero-fills sun_path, so the copied
  // path stays terminated.
  explicit StandIn(std::vector<Serve> connections) {
    char folder[] = "/tmp/nimbra-sway-test.XXXXXX";
    dir_ = ::mkdtemp(folder);
    path_ = dir_ + "/ipc.sock";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    // The Serve list is moved into the thread. A failed accept ends the thread early.
    thread_ = std::thread([this, connections = std::move(connections)] {
      for (const auto& serve : connections) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        MessageDecoder in;
        serve(fd, in);
        ::close(fd);
      }
    });
  }
  // The thread is joined before the listening socket is closed and the folder removed.
  ~StandIn() {
    thread_.join();
    ::close(listener_);
    std::filesystem::remove_all(dir_);
  }
  const std::string& path() const { return path_; }

  // Reads until a whole message arrived; none when the peer closed.
  static std::optional<Message> receive(int fd, MessageDecoder& in) {
    char chunk[4096];
    while (true) {
      // If the decoder yields an entry that holds no message, receive returns none, just as for a
      // closed peer.
      if (auto m = in.next()) return *m ? std::optional<Message>(**m) : std::nullopt;
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      // recv returning 0 (peer closed) or an error ends the read.
      if (n <= 0) return std::nullopt;
      in.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error rather than SIGPIPE. The ASSERT
  // fails the test on a short or failed send.
  static void send(int fd, std::uint32_t type, std::string_view payload) {
    const auto bytes = encodeMessage(type, payload);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

 private:
  std::string dir_, path_;
  int listener_ = -1;
  std::thread thread_;
};

}  // namespace nimbra::sway

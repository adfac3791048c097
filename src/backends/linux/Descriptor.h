#pragma once

// A file descriptor closed once, for the file helpers.

#include <unistd.h>

#include <cerrno>

namespace nimbra::linux_backend {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // 0 or the errno of close(), for callers that must know the data reached
  // the file.
  int close() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace nimbra::linux_backend

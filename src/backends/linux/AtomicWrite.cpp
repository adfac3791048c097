// The write half of FileSystem.h: atomic replacement and its temporary files.

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

#include "backends/linux/Descriptor.h"
#include "backends/linux/FileSystem.h"

namespace nimbra::linux_backend {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

// Captured while the program loads, before it can have written anything.
const Clock::time_point kProcessStart = Clock::now();

// The same six letters or digits mkstemp uses, so names look familiar.
constexpr std::string_view kTemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryRandomLength = 6;

std::unexpected<WriteError> failed(int error, const fs::path& path) {
  return std::unexpected(WriteError{describeError(error, path)});
}

std::string temporaryPrefix(const fs::path& target) {
  return "." + target.filename().string() + ".";
}

bool isTemporaryName(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTemporaryRandomLength || !name.starts_with(prefix)) {
    return false;
  }
  return name.substr(prefix.size()).find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

std::uint64_t randomBits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == sizeof bits) return bits;
  // Early in boot there may be no entropy yet; the name only has to be new,
  // and the exclusive create checks that.
  auto now = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  return now ^ (static_cast<std::uint64_t>(::getpid()) << 40);
}

// Opens a fresh ".<name>.XXXXXX" in `folder` with O_EXCL, so that no other
// file is ever followed or reused. Sets errno on failure.
int createTemporary(int folder, const fs::path& target, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t bits = randomBits();
    temp = temporaryPrefix(target);
    for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) {
      temp += kTemporaryLetters[bits % kTemporaryLetters.size()];
      bits /= kTemporaryLetters.size();
    }
    int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A rename's durability needs the folder's entry on disk as well; failing to
// sync the folder does not undo the rename, so errors are ignored.
void syncFolder(int folder) {
  Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

std::expected<void, WriteError> replaceIn(int folder, const fs::path& target,
                                          const std::string& contents, unsigned mode) {
  std::string temp;
  Descriptor fd(createTemporary(folder, target, temp));
  if (!fd.valid()) return failed(errno, target.parent_path());

  int error = 0;
  fs::path failedPath = target.parent_path() / temp;
  if ((mode & 07777) != 0600 && ::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) error = errno;
  if (error == 0) error = writeAll(fd.get(), contents);
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (int closed = fd.close(); error == 0) error = closed;
  if (error == 0 && ::renameat(folder, temp.c_str(), folder, target.filename().c_str()) != 0) {
    error = errno;
    failedPath = target;
  }
  if (error != 0) {
    ::unlinkat(folder, temp.c_str(), 0);
    return failed(error, failedPath);
  }
  syncFolder(folder);
  return {};
}

Clock::time_point modified(const struct stat& info) {
  auto since =
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

bool isStaleTemporary(int folder, const char* name, Clock::time_point before) {
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && modified(info) < before;
}

}  // namespace

std::expected<void, WriteError> writeFileAtomically(const fs::path& target,
                                                    const std::string& contents, unsigned mode) {
  fs::path file = target.has_parent_path() ? target : "." / target;
  auto made = ensureDirectory(file.parent_path(), 0700);
  if (!made) return std::unexpected(WriteError{made.error()});
  // Every step below works in this one folder, even if a link on the way to
  // it is changed meanwhile.
  Descriptor folder(::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return failed(errno, file.parent_path());
  return replaceIn(folder.get(), file, contents, mode);
}

Clock::time_point processStart() { return kProcessStart; }

void removeStaleTemporaries(const fs::path& target, Clock::time_point before) {
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(fd), ::closedir);
  if (!entries) {
    ::close(fd);
    return;
  }
  const std::string prefix = temporaryPrefix(target);
  while (const dirent* entry = ::readdir(entries.get())) {
    if (isTemporaryName(entry->d_name, prefix) && isStaleTemporary(fd, entry->d_name, before)) {
      ::unlinkat(fd, entry->d_name, 0);
    }
  }
}

}  // namespace nimbra::linux_backend

/*
 * Implements the POSIX file helpers: creating and checking folders, bounded reads, renames that
 * never replace a file, and locating the config folder. describeError turns each failure into
 * "<system message>: <path>" text. failure wraps that text as the unexpected value for the
 * std::expected returns.
 */
#include "backends/linux/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <system_error>

#include "backends/linux/Descriptor.h"

namespace nimbra::linux_backend {

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> failure(int error, const fs::path& path) {
  return std::unexpected(describeError(error, path));
}

bool isAbsolute(const char* value) { return value != nullptr && value[0] == '/'; }

}  // namespace

// std::endl flushes, so each line reaches the stream at once.
void reportToStderr(const std::string& line) { std::cerr << line << std::endl; }

std::string describeError(int error, const fs::path& path) {
  return std::generic_category().message(error) + ": " + path.string();
}

// Recurses upward from dir. For /a/b/c with only /a present, it creates /a/b and then /a/b/c, each
// with mode.
std::expected<void, std::string> ensureDirectory(const fs::path& dir, unsigned mode) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return failure(ENOTDIR, dir);
  }
  // ENOTDIR: some ancestor is a file; the walk up names that one.
  if (errno != ENOENT && errno != ENOTDIR) return failure(errno, dir);
  fs::path parent = dir.parent_path();
  // parent_path of "/" is "/" and of a bare name is empty; either one stops the recursion.
  if (!parent.empty() && parent != dir) {
    if (auto made = ensureDirectory(parent, mode); !made) return made;
  }
  // EEXIST is accepted, as happens when the folder appeared after the stat above.
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return failure(errno, dir);
  }
  return {};
}

std::expected<void, std::string> checkFolderUsable(const fs::path& dir) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return failure(ENOTDIR, dir);
  }
  // A missing folder is usable because writing creates it; ENOTDIR and permission errors are not.
  if (errno == ENOENT) return {};
  return failure(errno, dir);
}

FileRead readRegularFile(const fs::path& path, std::size_t limit, LinkPolicy links) {
  FileRead result;
  // Non-blocking, so that a FIFO left at the path cannot hang the program.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  // O_NOFOLLOW concerns only the last component, so links in the folders above are still followed.
  if (links == LinkPolicy::refuse) flags |= O_NOFOLLOW;
  Descriptor fd(::open(path.c_str(), flags));
  if (!fd.valid()) {
    // A file where a folder should be means there is no file here either.
    if (errno == ENOENT || errno == ENOTDIR) {
      result.outcome = FileRead::Outcome::absent;
    } else if (errno == ELOOP && links == LinkPolicy::refuse) {
      result.outcome = FileRead::Outcome::notRegular;
      result.error = "A symbolic link, not followed: " + path.string();
    } else {
      result.outcome = FileRead::Outcome::failed;
      result.error = describeError(errno, path);
    }
    return result;
  }
  struct stat info {};
  // outcome keeps its default value, failed.
  if (::fstat(fd.get(), &info) != 0) {
    result.error = describeError(errno, path);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.outcome = FileRead::Outcome::notRegular;
    result.error = describeError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
    return result;
  }
  // Files above the limit are refused before any read.
  if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    result.outcome = FileRead::Outcome::tooLarge;
    return result;
  }
  // The size may change while reading; never take in more than the limit.
  std::string data;
  // One byte beyond st_size lets the final read return 0 without growing the buffer. A file that
  // grew meanwhile fills the buffer and makes it grow, capped at limit + 1 bytes. Filling those
  // limit + 1 bytes proves the file is too large.
  data.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      if (data.size() > limit) {
        result.outcome = FileRead::Outcome::tooLarge;
        return result;
      }
      data.resize(std::min(limit + 1, data.size() * 2 + 4096));
    }
    ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = describeError(errno, path);
      return result;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > limit) {
    result.outcome = FileRead::Outcome::tooLarge;
    return result;
  }
  data.resize(used);
  result.outcome = FileRead::Outcome::read;
  result.contents = std::move(data);
  return result;
}

// Tries "<path><suffix>" first, then "-2" up to "-100". When all 100 names are taken, it fails
// with EEXIST.
std::expected<fs::path, std::string> moveAside(const fs::path& path, const std::string& suffix) {
  constexpr int kAttempts = 100;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    fs::path aside = path;
    aside += suffix;
    if (attempt > 1) aside += "-" + std::to_string(attempt);
    // With RENAME_NOREPLACE the rename fails with EEXIST instead of replacing, so an earlier
    // set-aside copy is kept.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      return aside;
    }
    int error = errno;
    if (error == EEXIST) continue;
    if (error != EINVAL && error != ENOSYS) return failure(error, path);
    // The file system cannot rename without replacing: a hard link cannot
    // replace either, so link first and drop the old name after.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      // If unlink fails, the file is left under both names.
      if (::unlink(path.c_str()) != 0) return failure(errno, path);
      return aside;
    }
    if (errno == EEXIST) continue;
    return failure(errno, path);
  }
  return failure(EEXIST, path);
}

// Example: XDG_CONFIG_HOME "cfg" with HOME "/home/u" gives /home/u/.config; with both unset the
// result is none.
std::optional<fs::path> configHomeFrom(const char* xdgConfigHome, const char* home) {
  if (isAbsolute(xdgConfigHome)) return fs::path(xdgConfigHome);
  if (isAbsolute(home)) return fs::path(home) / ".config";
  return std::nullopt;
}

std::optional<fs::path> configHome() {
  return configHomeFrom(::getenv("XDG_CONFIG_HOME"), ::getenv("HOME"));
}

}  // namespace nimbra::linux_backend

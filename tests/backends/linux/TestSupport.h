/*
 * Provides test helpers for the file-backed services: a real temporary folder, small helpers that
 * read and write files and stat their mode and inode, and a main loop whose clock only moves when
 * the test calls advance. FakeMainLoop keeps pending work in a map ordered by due time and then by
 * insertion number. Each entry shares a cancel flag with the handle it returns, and advance and
 * pending read that flag.
 */
#pragma once

// A real temporary folder and a hand-driven main loop for the file-backed
// services.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/MainLoop.h"

namespace nimbra::testing_support {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "nimbra-linux-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place; if it fails, path_ stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Tests may take permissions away; give them back so removal works.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // Directories need their owner permissions back before remove_all can descend into them.
    // Symlinks are skipped so that permissions on their targets are not changed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Names of the entries directly inside `sub` (or the folder itself).
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_ / sub, ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline unsigned permissionsOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type; a failed stat
  // reads as 0.
  return info.st_mode & 07777;
}

inline ino_t inodeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_ino;
}

// Delayed tasks run only when the test advances the clock.
class FakeMainLoop final : public MainLoop {
 public:
  TimePoint now() const override { return now_; }
  void post(Task task) override { add(now_, std::move(task)); }
  TaskHandle schedule(Duration delay, Task task) override {
    return add(now_ + delay, std::move(task));
  }
  // Repeating timers and watches are never stored, so they never run here.
  TaskHandle repeat(Duration, Duration, Task) override { return TaskHandle(); }
  TaskHandle watchReadable(int, Task) override { return TaskHandle(); }

  // Runs due work in time order, then scheduling order, setting now_ to each task's due time
  // before calling it. The map is checked again after each task, so work queued during advance
  // that falls due by `end` also runs in this same call. Example: with tasks at 5ms and 10ms,
  // advance(7ms) runs the first one while now() reads 5ms, then leaves the clock at 7ms.
  void advance(Duration d) {
    TimePoint end = now_ + d;
    while (!queue_.empty() && std::get<0>(queue_.begin()->first) <= end) {
      auto node = queue_.extract(queue_.begin());
      now_ = std::get<0>(node.key());
      // A cancelled entry is removed here without being run.
      if (!node.mapped().cancelled->load()) node.mapped().task();
    }
    now_ = end;
  }
  // Cancelled entries stay in the map until advance passes them, so they are skipped when
  // counting.
  std::size_t pending() const {
    std::size_t count = 0;
    for (const auto& [key, entry] : queue_) count += entry.cancelled->load() ? 0 : 1;
    return count;
  }

 private:
  struct Entry {
    Task task;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };
  TaskHandle add(TimePoint due, Task task) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // seq_ breaks ties, so tasks due at the same time run in the order they were added; posted
    // work is due at now_ and runs even on advance(0).
    queue_.emplace(std::make_tuple(due, seq_++), Entry{std::move(task), cancelled});
    return TaskHandle(cancelled);
  }

  TimePoint now_{};
  std::uint64_t seq_ = 0;
  std::map<std::tuple<TimePoint, std::uint64_t>, Entry> queue_;
};

}  // namespace nimbra::testing_support

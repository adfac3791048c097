#pragma once

// One settings domain kept in a JSON file (the format is in SettingsJson.h).
//
// - Values keep their kind. Values of kinds the interface cannot represent
//   (null, objects, arrays holding anything but texts) read as absent, count
//   for contains(), and are written back unchanged, as are keys the program
//   does not know.
// - Writes are coalesced: the first change schedules one write a short delay
//   later; changes until then ride along. flush() and destruction write what
//   is pending at once.
// - A file that cannot be parsed, or is larger than kMaxSettingsFileSize, is
//   renamed to "<file>.corrupt-<UTC time>" and the domain starts empty. A file
//   that exists but cannot be read is left alone for good: the domain works in
//   memory and never writes over it. Each case says so in one line.
// - A failed write is reported in one line and not retried by itself; its
//   changes stay pending for the next change or flush (the one at exit), and
//   the failures until a write succeeds again say nothing more.
// - A file that is a symbolic link counts as one that cannot be read: the
//   link is never followed out of the folder, nor is anything written through
//   it or over it.
// - Loading removes temporary files that a save killed in an earlier run left
//   next to the file (see removeStaleTemporaries).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/MainLoop.h"
#include "platform/SettingsStore.h"
#include "backends/linux/FileSystem.h"
#include "backends/linux/SettingsJson.h"

namespace nimbra::linux_backend {

inline constexpr std::size_t kMaxSettingsFileSize = 16u << 20;

struct JsonSettingsOptions {
  // Time from the first unsaved change to the write that carries it.
  Duration flushDelay = seconds(0.5);
  DiagnosticSink report = reportToStderr;
};

class JsonSettingsStore final : public SettingsStore,
                                public std::enable_shared_from_this<JsonSettingsStore> {
 public:
  // Loads `file` now. Without a file the domain lives in memory only.
  static std::shared_ptr<JsonSettingsStore> load(MainLoop& loop, std::string domain,
                                                 std::optional<std::filesystem::path> file,
                                                 JsonSettingsOptions options);
  ~JsonSettingsStore() override;

  bool contains(const std::string& key) const override;
  std::optional<SettingValue> value(const std::string& key) const override;
  void set(const std::string& key, SettingValue value) override;
  void flush() override;

  const std::string& domain() const { return domain_; }
  // The file, when changes reach one (not for in-memory or untouchable files).
  std::optional<std::filesystem::path> savedFile() const;
  // Attempts to write the file so far, for diagnostics and tests.
  int fileWrites() const { return fileWrites_; }

  // Only load() can make the key; stores are always shared.
  class ConstructionKey {
    friend class JsonSettingsStore;
    explicit ConstructionKey() = default;
  };
  JsonSettingsStore(ConstructionKey, MainLoop& loop, std::string domain,
                    std::optional<std::filesystem::path> file, JsonSettingsOptions options);

 private:
  void loadFile();
  void removeLeftovers() const;
  void setAsideCorrupt(const std::string& why);
  void scheduleFlush();

  MainLoop& loop_;
  std::string domain_;
  std::optional<std::filesystem::path> file_;
  JsonSettingsOptions options_;
  Json values_ = Json::object();
  bool writable_ = false;
  bool dirty_ = false;
  bool saveFailing_ = false;  // the last save failed and said so
  int fileWrites_ = 0;
  TaskHandle pendingFlush_;
};

}  // namespace nimbra::linux_backend

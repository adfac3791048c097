#pragma once

// Settings domains as JSON files: <config folder>/<domain>.json, where the
// config folder is $XDG_CONFIG_HOME or ~/.config. Domains are reverse-DNS
// names ("com.brisval.nimbra"), so they sit in the config folder next to other
// programs' folders without clashing, and a sibling product's domain is found
// by its name alone.
//
// Implements: open (validated names; the same name gives the same store),
// flushAll, a flush of every domain on destruction, an in-memory fallback
// when there is no config folder or it cannot hold files.
// Not implemented: noticing changes other processes make to the files while
// the program runs (nothing re-reads them).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MainLoop.h"
#include "platform/SettingsStore.h"
#include "backends/linux/JsonSettingsStore.h"

namespace nimbra::linux_backend {

class JsonSettingsDomains final : public SettingsDomains {
 public:
  // Domain files live in `folder` (created with mode 0700 on the first
  // write). Without a folder every domain lives in memory only.
  JsonSettingsDomains(MainLoop& loop, std::optional<std::filesystem::path> folder,
                      JsonSettingsOptions options = {});
  // The current user's config folder; when there is none, says so on
  // standard error and keeps settings in memory.
  static std::unique_ptr<JsonSettingsDomains> forCurrentUser(MainLoop& loop);
  ~JsonSettingsDomains() override;

  // Null only for a name that is not a usable file name (see
  // isUsableDomainName). Any other name gets a working store: when the folder
  // cannot hold files (a file stands in its place, or it cannot be reached),
  // the domain lives in memory and one line says its changes last until the
  // program quits.
  std::shared_ptr<SettingsStore> open(const std::string& domain) override;
  std::shared_ptr<JsonSettingsStore> openStore(const std::string& domain);
  void flushAll() override;

  // A name becomes part of a path, so it must be one plain file name: not
  // empty, at most 200 bytes, no "/", no control characters, and no leading
  // "." (which also rules out "." and "..", and the temporary files).
  static bool isUsableDomainName(std::string_view domain);

 private:
  std::optional<std::filesystem::path> fileFor(const std::string& domain);

  MainLoop& loop_;
  std::optional<std::filesystem::path> folder_;
  JsonSettingsOptions options_;
  std::map<std::string, std::shared_ptr<JsonSettingsStore>, std::less<>> stores_;
};

}  // namespace nimbra::linux_backend

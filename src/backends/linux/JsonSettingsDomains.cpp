/*
 * Hands out one JsonSettingsStore per domain name, each bound to "<folder>/<domain>.json" or to no
 * file. openStore checks the name and returns the cached store if there is one. Otherwise it loads
 * a new store with the file fileFor picks. The cache holds shared owners, so flushAll and the
 * destructor reach every store opened.
 */
#include "backends/linux/JsonSettingsDomains.h"

namespace nimbra::linux_backend {

JsonSettingsDomains::JsonSettingsDomains(MainLoop& loop,
                                         std::optional<std::filesystem::path> folder,
                                         JsonSettingsOptions options)
    : loop_(loop), folder_(std::move(folder)), options_(std::move(options)) {
  // A no-op sink, so report can be called without checking it.
  if (!options_.report) options_.report = [](const std::string&) {};
}

std::unique_ptr<JsonSettingsDomains> JsonSettingsDomains::forCurrentUser(MainLoop& loop) {
  auto folder = configHome();
  if (!folder) {
    reportToStderr(
        "[NIMBRA] Neither XDG_CONFIG_HOME nor HOME names a folder; settings are kept in memory "
        "and will not be saved.");
  }
  // The report above goes straight to standard error, since no options are given here.
  return std::make_unique<JsonSettingsDomains>(loop, std::move(folder));
}

JsonSettingsDomains::~JsonSettingsDomains() { flushAll(); }

bool JsonSettingsDomains::isUsableDomainName(std::string_view domain) {
  constexpr std::size_t kMaxLength = 200;  // leaves room for ".json.corrupt-..." in NAME_MAX
  if (domain.empty() || domain.size() > kMaxLength || domain.front() == '.') return false;
  for (char c : domain) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

std::shared_ptr<SettingsStore> JsonSettingsDomains::open(const std::string& domain) {
  return openStore(domain);
}

std::shared_ptr<JsonSettingsStore> JsonSettingsDomains::openStore(const std::string& domain) {
  // Refused names are not cached, so each such call gives null.
  if (!isUsableDomainName(domain)) return nullptr;
  if (auto it = stores_.find(domain); it != stores_.end()) return it->second;
  // The file is decided once per domain: a store made in memory stays in memory for this object's
  // life, even if the folder becomes usable later.
  auto store = JsonSettingsStore::load(loop_, domain, fileFor(domain), options_);
  stores_.emplace(domain, store);
  return store;
}

std::optional<std::filesystem::path> JsonSettingsDomains::fileFor(const std::string& domain) {
  if (!folder_) return std::nullopt;
  // A missing folder passes this check; the first save creates it.
  if (auto usable = checkFolderUsable(*folder_); !usable) {
    options_.report("[NIMBRA] The settings folder cannot be used (" + usable.error() +
                    "); changes to the settings of " + domain + " last until the program quits.");
    return std::nullopt;
  }
  return *folder_ / (domain + ".json");
}

void JsonSettingsDomains::flushAll() {
  // Stores are flushed in name order, as the map keeps them.
  for (auto& [name, store] : stores_) store->flush();
}

}  // namespace nimbra::linux_backend

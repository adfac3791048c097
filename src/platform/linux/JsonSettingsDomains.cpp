/*
 * Opens settings domains as stores backed by JSON files in the user's config folder, keeping one
 * store per domain name so repeated opens share it. A name is checked before any path is built
 * from it. When no config folder is known, stores are loaded with no file path. Pending writes of
 * every open store are flushed by flushAll() and again on destruction.
 */
#include "platform/linux/JsonSettingsDomains.h"

namespace nimbra::linux_backend {

JsonSettingsDomains::JsonSettingsDomains(MainLoop& loop,
                                         std::optional<std::filesystem::path> folder,
                                         JsonSettingsOptions options)
    : loop_(loop), folder_(std::move(folder)), options_(std::move(options)) {}

std::unique_ptr<JsonSettingsDomains> JsonSettingsDomains::forCurrentUser(MainLoop& loop) {
  auto folder = configHome();
  if (!folder) {
    reportToStderr(
        "[NIMBRA] Neither XDG_CONFIG_HOME nor HOME names a folder; settings are kept in memory "
        "and will not be saved.");
  }
  return std::make_unique<JsonSettingsDomains>(loop, std::move(folder));
}

JsonSettingsDomains::~JsonSettingsDomains() { flushAll(); }

// Rejects empty names, names over 200 bytes, a leading dot (so "." and ".." are refused), any '/'
// and control bytes; "a/b" fails, "my.app" passes.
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
  if (!isUsableDomainName(domain)) return nullptr;
  // Same name, same store: later opens return the cached one.
  if (auto it = stores_.find(domain); it != stores_.end()) return it->second;
  std::optional<std::filesystem::path> file;
  // Without a folder `file` stays empty and the store is loaded with no path.
  if (folder_) file = *folder_ / (domain + ".json");
  auto store = JsonSettingsStore::load(loop_, domain, std::move(file), options_);
  stores_.emplace(domain, store);
  return store;
}

void JsonSettingsDomains::flushAll() {
  for (auto& [name, store] : stores_) store->flush();
}

}  // namespace nimbra::linux_backend

/*
 * An in-memory settings store for tests and demonstrations. Each key maps either to a SettingValue
 * or to a Foreign marker that only contains() reports. set() counts writes per key and records the
 * order in which keys were first written. put() and setForeign() arrange contents without being
 * counted. MemorySettingsDomains creates one shared store per domain name on first use and can
 * refuse to open chosen names.
 */
#include "backends/memory/MemorySettingsStore.h"

#include <algorithm>

namespace nimbra {

bool MemorySettingsStore::contains(const std::string& key) const { return values_.contains(key); }

std::optional<SettingValue> MemorySettingsStore::value(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A Foreign entry lands here: contains() is true but no value is given.
  if (auto* value = std::get_if<SettingValue>(&it->second)) return *value;
  return std::nullopt;
}

void MemorySettingsStore::set(const std::string& key, SettingValue value) {
  values_[key] = std::move(value);
  // The post-increment means a key enters writeOrder_ only on its first counted write. erase()
  // leaves the counts alone, so setting the key again after an erase does not add it a second
  // time.
  if (writes_[key]++ == 0) writeOrder_.push_back(key);
}

void MemorySettingsStore::put(const std::string& key, SettingValue value) {
  values_[key] = std::move(value);
}

void MemorySettingsStore::setForeign(const std::string& key) { values_[key] = Foreign{}; }

void MemorySettingsStore::erase(const std::string& key) { values_.erase(key); }

int MemorySettingsStore::writes(const std::string& key) const {
  auto it = writes_.find(key);
  return it == writes_.end() ? 0 : it->second;
}

int MemorySettingsStore::totalWrites() const {
  int total = 0;
  for (const auto& [key, count] : writes_) total += count;
  return total;
}

std::vector<std::string> MemorySettingsStore::keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

// Stored values are kept; only the counters and the write order are cleared.
void MemorySettingsStore::resetCounts() {
  writes_.clear();
  writeOrder_.clear();
  flushes_ = 0;
}

std::shared_ptr<SettingsStore> MemorySettingsDomains::open(const std::string& domain) {
  // A refused name gives null, but its store can still exist through store().
  if (refused_.contains(domain)) return nullptr;
  return store(domain);
}

void MemorySettingsDomains::flushAll() {
  ++flushAllCount_;
  // Every created store is flushed, including stores of refused domains that a test created
  // through store().
  for (auto& [name, store] : stores_) store->flush();
}

std::shared_ptr<MemorySettingsStore> MemorySettingsDomains::store(const std::string& domain) {
  auto& slot = stores_[domain];
  // Later calls with the same name reuse this slot, so open() and store() hand out the same
  // object.
  if (!slot) slot = std::make_shared<MemorySettingsStore>();
  return slot;
}

void MemorySettingsDomains::refuse(const std::string& domain) { refused_.insert(domain); }

}  // namespace nimbra

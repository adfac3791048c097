#pragma once

// Settings domains held in memory, for tests of the layers above the seam and
// for the demonstration, which must not touch the user's files.
//
// Implements: SettingsStore and SettingsDomains, every value kind, flushes
// counted. Not implemented: persistence of any kind.
//
// Besides the interface, a test can arrange contents without counting them as
// the program's writes (put, setForeign), read how often the program wrote
// each key and flushed, and make a domain impossible to open.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/SettingsStore.h"

namespace nimbra {

class MemorySettingsStore final : public SettingsStore {
 public:
  bool contains(const std::string& key) const override;
  std::optional<SettingValue> value(const std::string& key) const override;
  // Counts as one write of `key`, also when the value is unchanged.
  void set(const std::string& key, SettingValue value) override;
  void flush() override { ++flushes_; }

  // Arranging contents (not counted as writes).
  void put(const std::string& key, SettingValue value);
  // `key` holds a value of a kind the interface cannot represent: contains()
  // is true and value() is none.
  void setForeign(const std::string& key);
  void erase(const std::string& key);

  // Observing what the program did.
  int writes(const std::string& key) const;
  int totalWrites() const;
  int flushes() const { return flushes_; }
  // Keys in the order the program first wrote them.
  const std::vector<std::string>& writeOrder() const { return writeOrder_; }
  std::vector<std::string> keys() const;
  void resetCounts();

 private:
  struct Foreign {
    bool operator==(const Foreign&) const = default;
  };
  using Stored = std::variant<SettingValue, Foreign>;

  std::map<std::string, Stored> values_;
  std::map<std::string, int> writes_;
  std::vector<std::string> writeOrder_;
  int flushes_ = 0;
};

class MemorySettingsDomains final : public SettingsDomains {
 public:
  // Null for a refused domain; otherwise the same store for the same name.
  std::shared_ptr<SettingsStore> open(const std::string& domain) override;
  void flushAll() override;

  // The store of `domain`, created when missing (also for refused domains, so
  // a test can inspect that nothing reached it).
  std::shared_ptr<MemorySettingsStore> store(const std::string& domain);
  // open() gives null for `domain` from now on.
  void refuse(const std::string& domain);
  int flushAllCount() const { return flushAllCount_; }

 private:
  std::map<std::string, std::shared_ptr<MemorySettingsStore>> stores_;
  std::set<std::string> refused_;
  int flushAllCount_ = 0;
};

}  // namespace nimbra

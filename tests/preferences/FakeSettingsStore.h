#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace nimbra::test {

// A settings domain in memory that remembers every write the program made.
class FakeSettingsStore final : public SettingsStore {
 public:
  bool contains(const std::string& key) const override { return values_.contains(key); }
  std::optional<SettingValue> value(const std::string& key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, SettingValue value) override {
    writes_.push_back(key);
    values_[key] = std::move(value);
  }
  void flush() override {}

  // Arranges a value without counting it as the program's write.
  void put(const std::string& key, SettingValue value) { values_[key] = std::move(value); }
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  std::map<std::string, SettingValue> values_;
  std::vector<std::string> writes_;
};

}  // namespace nimbra::test

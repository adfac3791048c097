#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nimbra {

using StringList = std::vector<std::string>;
// The kinds a setting keeps: boolean, number, text, list of texts.
using SettingValue = std::variant<bool, double, std::string, StringList>;

// One typed key-value domain. Main thread only.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Whether the domain holds anything under `key`, of any kind (also kinds
  // this interface cannot represent).
  virtual bool contains(const std::string& key) const = 0;
  // The value under `key` when it is one of the four kinds; none otherwise.
  virtual std::optional<SettingValue> value(const std::string& key) const = 0;
  // Stores `value`; the write reaches the disk soon (writes are coalesced)
  // and at the latest on flush(). Failures are reported on standard error
  // only: a write never throws and is never retried.
  virtual void set(const std::string& key, SettingValue value) = 0;
  // Writes what is pending now.
  virtual void flush() = 0;

  // Typed reads: a value of another kind reads as absent.
  std::optional<bool> boolValue(const std::string& key) const { return as<bool>(key); }
  std::optional<double> numberValue(const std::string& key) const { return as<double>(key); }
  std::optional<std::string> textValue(const std::string& key) const { return as<std::string>(key); }
  std::optional<StringList> textListValue(const std::string& key) const { return as<StringList>(key); }

 private:
  template <typename T>
  std::optional<T> as(const std::string& key) const {
    auto v = value(key);
    if (!v) return std::nullopt;
    if (auto* p = std::get_if<T>(&*v)) return std::move(*p);
    return std::nullopt;
  }
};

// Opens domains by name (the program's identifier, or another product's).
class SettingsDomains {
 public:
  virtual ~SettingsDomains() = default;
  // The same name gives the same store. Null only when the name itself is
  // unusable (it could point outside the settings folder). A valid domain
  // whose file cannot be used still opens, as a store that keeps its values
  // in memory (and says so once), so the program's own domain is never null.
  virtual std::shared_ptr<SettingsStore> open(const std::string& domain) = 0;
  // Writes every open domain's pending changes (a clean exit calls this).
  virtual void flushAll() = 0;
};

}  // namespace nimbra

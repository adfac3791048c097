#pragma once

// What the crash writer's flush number n holds, shared by the writer and the
// test that kills it: every value changes with n, and the text's length
// too, so that a file cut short or mixed from two flushes cannot pass.

#include <map>
#include <string>

#include "platform/SettingsStore.h"

namespace nimbra::testing_support {

// Written once, by the first flush of the first run; later flushes keep it.
inline constexpr const char* kCrashWriterOriginKey = "origin";

inline std::map<std::string, SettingValue> crashWriterSettings(long n) {
  const auto length = static_cast<std::size_t>(n * 37 % 3001);
  return {
      {"counter", SettingValue(static_cast<double>(n))},
      {"even", SettingValue(n % 2 == 0)},
      {"text", SettingValue(std::string(length, static_cast<char>('a' + n % 26)))},
      {"recent", SettingValue(StringList{std::to_string(n - 1), std::to_string(n)})},
  };
}

}  // namespace nimbra::testing_support

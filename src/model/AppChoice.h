#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace nimbra {

// A running application as offered in the ignored and companion lists.
struct AppChoice {
  std::string bundleID;
  std::string name;  // the application's display name
  // The icon the desktop names for it (theme icon name or file path); none
  // when it names none.
  std::optional<std::string> iconName;

  const std::string& id() const { return bundleID; }
  friend bool operator==(const AppChoice&, const AppChoice&) = default;
};

}  // namespace nimbra

// Combines both fields, bundle identifier first, so that two choices that are
// equal hash equal and a renamed application hashes apart.
template <>
struct std::hash<nimbra::AppChoice> {
  std::size_t operator()(const nimbra::AppChoice& choice) const noexcept {
    std::size_t seed = std::hash<std::string>{}(choice.bundleID);
    const std::size_t name = std::hash<std::string>{}(choice.name);
    seed ^= name + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
  }
};

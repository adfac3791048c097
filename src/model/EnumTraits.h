#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace nimbra {

// One case of an enumeration with its raw text: the persisted form and, for
// the settings enumerations, also the English display title.
template <typename T>
struct EnumCase {
  T value;
  std::string_view raw;
};

// Specialised next to each enumeration with
//   static constexpr std::array cases{EnumCase<T>{...}, ...};  // declaration order
//   static constexpr bool isSetting;  // identified by raw text, lists its cases
// so that parsing, raw values and case lists are one piece of code for all.
template <typename T>
struct EnumTraits;

template <typename T>
concept RawRepresentable = std::is_enum_v<T> && requires {
  EnumTraits<T>::cases;
  { EnumTraits<T>::isSetting } -> std::convertible_to<bool>;
};

// The enumerations a picker shows: they list all cases and have an id.
template <typename T>
concept SettingsEnumeration = RawRepresentable<T> && EnumTraits<T>::isSetting;

template <RawRepresentable T>
constexpr std::string_view rawValue(T value) {
  for (const auto& c : EnumTraits<T>::cases) {
    if (c.value == value) return c.raw;
  }
  return {};  // a value outside the declared cases has no raw text
}

// Accepts exactly a raw value: case-sensitive, nothing trimmed.
template <RawRepresentable T>
constexpr std::optional<T> fromRaw(std::string_view raw) {
  for (const auto& c : EnumTraits<T>::cases) {
    if (c.raw == raw) return c.value;
  }
  return std::nullopt;
}

template <SettingsEnumeration T>
constexpr auto allCases() {
  constexpr auto& table = EnumTraits<T>::cases;
  std::array<T, table.size()> result{};
  for (std::size_t i = 0; i < table.size(); ++i) result[i] = table[i].value;
  return result;
}

template <SettingsEnumeration T>
constexpr std::string_view id(T value) {
  return rawValue(value);
}

// True when the table lists every case once, in declaration order, with
// distinct raw texts. Each enumeration checks its own table with it.
template <RawRepresentable T>
consteval bool hasWellFormedCases() {
  constexpr auto& table = EnumTraits<T>::cases;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(std::to_underlying(table[i].value)) != i) return false;
    if (table[i].raw.empty()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (table[j].raw == table[i].raw) return false;
    }
  }
  return true;
}

}  // namespace nimbra

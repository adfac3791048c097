#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "platform/WindowServer.h"

// Reading single fields of a raw window record. A field of the wrong kind
// counts as absent; so does a number that cannot be held by the integer it
// stands for (NaN, infinities, values out of range), so that no conversion
// can overflow whatever the window server sends.
namespace nimbra::RawFields {

inline std::optional<double> number(const RawValue& value) {
  if (const double* d = std::get_if<double>(&value)) return *d;
  return std::nullopt;
}

inline std::optional<std::string> text(const RawValue& value) {
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  return std::nullopt;
}

// A finite number truncated towards zero, when the result fits `Int`.
template <std::signed_integral Int>
std::optional<Int> integer(const RawValue& value) {
  const auto d = number(value);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  const double whole = std::trunc(*d);
  // The lowest value of a signed type is a power of two and exact as a
  // double; its negation is one past the highest value.
  constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
  if (whole < lowest || whole >= -lowest) return std::nullopt;
  return static_cast<Int>(whole);
}

}  // namespace nimbra::RawFields

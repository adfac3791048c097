/*
 * Parses a dotted release number into 32-bit components by scanning from dot to dot and checking
 * each piece. text() rebuilds the dotted form from those numbers. Comparison walks both component
 * lists, padding the shorter one with zeros.
 */
#include "backends/linux/update/Version.h"

#include <algorithm>

namespace nimbra::linux_update {

namespace {

constexpr std::size_t kMaxParts = 8;
// Nine digits reach at most 999999999, which is below 2^32, so the accumulation below cannot
// overflow.
constexpr std::size_t kMaxDigits = 9;  // fits in 32 bits

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  Version v;
  std::size_t start = 0;
  while (true) {
    // find gives npos once no dot remains; min turns that into text.size(), so the last component
    // runs to the end of the text.
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, dot - start);
    const bool digits =
        std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    // "1.", ".1" and "1..2" each produce an empty part and are refused. A ninth component is
    // refused because parts_ already holds eight.
    if (part.empty() || part.size() > kMaxDigits || !digits || v.parts_.size() == kMaxParts) {
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : part) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    v.parts_.push_back(value);
    // Leading zeros are not kept, so "01.2" parses and text() gives "1.2".
    if (dot == text.size()) return v;
    start = dot + 1;
  }
}

std::string Version::text() const {
  std::string out;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (i > 0) out += '.';
    out += std::to_string(parts_[i]);
  }
  return out;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  const std::size_t n = std::max(parts_.size(), other.parts_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = i < parts_.size() ? parts_[i] : 0;
    const std::uint32_t b = i < other.parts_.size() ? other.parts_[i] : 0;
    if (a != b) return a <=> b;
  }
  // "1.2" and "1.2.0" compare equal here, even though text() gives different strings for them.
  return std::strong_ordering::equal;
}

}  // namespace nimbra::linux_update

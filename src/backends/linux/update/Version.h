#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra::linux_update {

// A release number as the feed writes it: one to eight decimal components
// separated by dots ("0.5.10"). Compared numerically component by component,
// a missing component counting as zero, so "0.5.10" is newer than "0.5.9"
// and "1.2" equals "1.2.0".
class Version {
 public:
  // None for anything else: empty components, signs, letters, spaces, more
  // than eight components or a component above 999999999.
  static std::optional<Version> parse(std::string_view text);

  std::string text() const;
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }

 private:
  std::vector<std::uint32_t> parts_;
};

}  // namespace nimbra::linux_update

// Tint texts over any bytes: the canonical form is "#" and six upper-case
// hex digits, normalising it again changes nothing, and the colour it names
// gives the same text back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "model/NimbraColor.h"

namespace NimbraColor = nimbra::NimbraColor;

namespace {

bool isCanonical(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto canonical = NimbraColor::normalized(text);
  const auto colour = NimbraColor::nimbraColor(text);
  const bool dark = NimbraColor::isDark(text);
  if (!canonical) {
    FUZZ_CHECK(NimbraColor::hex(colour) == NimbraColor::defaultHex);
    FUZZ_CHECK(!dark);
    return 0;
  }
  FUZZ_CHECK(isCanonical(*canonical));
  FUZZ_CHECK(NimbraColor::normalized(*canonical) == canonical);
  FUZZ_CHECK(NimbraColor::hex(NimbraColor::nimbraColor(*canonical)) == *canonical);
  FUZZ_CHECK(NimbraColor::isDark(*canonical) == dark);
  return 0;
}

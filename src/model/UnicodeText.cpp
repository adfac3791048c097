#include "model/UnicodeText.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace nimbra {

namespace {

// Calls `visit(start, end, codePoint)` for each code point; an invalid
// sequence comes as a negative code point. ICU's index type is int32, so the
// text is stepped through from size_t: any length is safe.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    UChar32 c = 0;
    std::int32_t offset = 0;
    const auto remaining = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - i, 4));
    U8_NEXT(bytes + i, offset, remaining, c);
    i += static_cast<std::size_t>(offset);
    if (!visit(start, i, c)) return;
  }
}

// Unicode's White_Space property, unchanged since Unicode 6.3. Kept here
// rather than asked of ICU: the window list trims every title, and the
// program front that prints it loads no ICU, so that it starts fast.
bool isWhiteSpace(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trimmedWhiteSpace(std::string_view text) {
  std::size_t first = text.size();  // start of the first code point kept
  std::size_t last = 0;              // end of the last code point kept
  forEachCodePoint(text, [&](std::size_t start, std::size_t end, UChar32 c) {
    if (c < 0 || !isWhiteSpace(c)) {
      if (first == text.size()) first = start;
      last = end;
    }
    return true;
  });
  if (first == text.size()) return {};
  return text.substr(first, last - first);
}

bool isValidUtf8(std::string_view text) {
  bool valid = true;
  forEachCodePoint(text, [&](std::size_t, std::size_t, UChar32 c) { return valid = c >= 0; });
  return valid;
}

}  // namespace nimbra

#include "model/UnicodeText.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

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

bool isC0OrC1Control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters a terminal acts on, or that reorder or break the rest of the line.
bool needsEscape(UChar32 c) {
  return isC0OrC1Control(c) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string_view withoutCutCharacter(std::string_view text) {
  // The last lead byte among the final four, and how many bytes it announces.
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, text.size()); ++back) {
    const auto byte = static_cast<std::uint8_t>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t announced = byte >= 0xF8   ? 0
                                  : byte >= 0xF0 ? 4
                                  : byte >= 0xE0 ? 3
                                  : byte >= 0xC0 ? 2
                                                 : 1;
    return announced > back ? text.substr(0, text.size() - back) : text;
  }
  return text;
}

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](std::size_t start, std::size_t end, UChar32 c) {
    if (c < 0) {
      out += kReplacement;
    } else if (!needsEscape(c)) {
      out.append(text.substr(start, end - start));
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, c <= 0x7F ? "\\x%02x" : "\\u%04x",
                    static_cast<unsigned>(c));
      out += escape;
    }
    return true;
  });
  return out;
}

std::string displayableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](std::size_t start, std::size_t end, UChar32 c) {
    if (c < 0) {
      out += kReplacement;
    } else if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
      out += ' ';
    } else if (!isC0OrC1Control(c)) {
      out.append(text.substr(start, end - start));
    }
    return true;
  });
  return out;
}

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

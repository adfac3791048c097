#include "tracking/TitleText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace nimbra {

std::string trimmedTitle(std::string_view title) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(title.data());
  std::size_t first = title.size();  // start of the first code point kept
  std::size_t last = 0;              // end of the last code point kept
  std::size_t i = 0;
  while (i < title.size()) {
    const std::size_t start = i;
    UChar32 c = 0;
    // The macro's index type is int32; stepping from size_t keeps titles of
    // any length safe.
    std::int32_t offset = 0;
    const auto remaining = static_cast<std::int32_t>(std::min<std::size_t>(title.size() - i, 4));
    U8_NEXT(bytes + i, offset, remaining, c);
    i += static_cast<std::size_t>(offset);
    // An invalid sequence (c < 0) is not white space and stays.
    if (c < 0 || !u_isUWhiteSpace(c)) {
      if (first == title.size()) first = start;
      last = i;
    }
  }
  if (first == title.size()) return {};
  return std::string(title.substr(first, last - first));
}

}  // namespace nimbra

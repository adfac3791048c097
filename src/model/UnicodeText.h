#pragma once

#include <string_view>

namespace nimbra {

// `text` without the white space and line breaks (the Unicode White_Space
// set: U+0009..U+000D, U+0085, U+00A0, U+2028, U+3000 and the like) at either
// end. Bytes that are not valid UTF-8 are never white space and stay.
std::string_view trimmedWhiteSpace(std::string_view text);

// Whether every byte sequence of `text` is valid UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace nimbra

#pragma once

#include <string>
#include <string_view>

namespace nimbra {

// `text` without the white space and line breaks (the Unicode White_Space
// set: U+0009..U+000D, U+0085, U+00A0, U+2028, U+3000 and the like) at either
// end. Bytes that are not valid UTF-8 are never white space and stay.
std::string_view trimmedWhiteSpace(std::string_view text);

// Whether every byte sequence of `text` is valid UTF-8.
bool isValidUtf8(std::string_view text);

// `text` without the UTF-8 sequence its end cuts short (the first bytes of a
// character whose last bytes are missing), as when a text was read up to a
// fixed size. Everything else stays as it is, invalid bytes included.
std::string_view withoutCutCharacter(std::string_view text);

// Text that came from another program (a window title, an application's
// name), made safe to print on a terminal or in a log: every control
// character is written as an escape (`\e`, `\n`, `\r`, `\t`, `\x07` for the
// other C0 characters and DEL, `\u0085` for C1 characters, the line and
// paragraph separators and the bidirectional embeddings, overrides and
// isolates), and each invalid UTF-8 sequence becomes U+FFFD. Everything else,
// backslashes included, stays as it is, so that printing the result again
// changes nothing.
std::string printableText(std::string_view text);

// The same text for a label in the interface: invalid UTF-8 becomes U+FFFD,
// line breaks and tabs (and the other white-space controls) become a space,
// the other C0 and C1 controls and DEL are left out.
std::string displayableText(std::string_view text);

}  // namespace nimbra

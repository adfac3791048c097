/*
 * Turns the bytes of a strings file into a StringsTable that maps keys to texts. decode picks
 * UTF-8 or UTF-16 by a leading byte-order mark, or UTF-8 when there is none, and yields UTF-32
 * text. Parser walks that text once, reading `key = value;` or bare `key;` entries between
 * whitespace and comments, and converts each string back to UTF-8. Every failure, from bad
 * encoding to a missing ';', becomes a StringsTableError with a reason and, where known, a 1-based
 * line. readStringsTableFile checks the file itself before handing its bytes to parseStringsTable.
 */
#include "preferences/StringsTable.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace nimbra {

namespace {

using Text = std::u32string;

std::unexpected<StringsTableError> fault(std::string reason, std::size_t line = 0) {
  return std::unexpected(StringsTableError{std::move(reason), line});
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Counts newlines while decoding so that an error can name its line. Each lead byte gives the
// sequence length and its payload bits, and each continuation byte adds six more: C3 A9 gives
// (0x03 << 6) | 0x29 = 0xE9.
std::expected<Text, StringsTableError> decodeUtf8(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      if (b0 == '\n') ++line;
      out.push_back(b0);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
      length = 2, cp = b0 & 0x1Fu, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      length = 3, cp = b0 & 0x0Fu, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      length = 4, cp = b0 & 0x07u, minimum = 0x10000;
    } else {
      return fault("invalid UTF-8", line);
    }
    // Reads no byte past the end when the last sequence is cut short.
    if (i + length > bytes.size()) return fault("truncated UTF-8 sequence", line);
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return fault("invalid UTF-8", line);
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Rejects overlong forms (C0 80 decodes to 0, under the minimum of 0x80), values above the
    // Unicode range, and surrogates, which UTF-8 may not carry.
    if (cp < minimum || cp > 0x10FFFF || isSurrogate(cp)) return fault("invalid UTF-8", line);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// Combines each high surrogate with the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600. A lone low surrogate, or a high one not followed by a low one, fails.
std::expected<Text, StringsTableError> decodeUtf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return fault("UTF-16 text with an odd number of bytes");
  Text out;
  out.reserve(bytes.size() / 2);
  std::size_t line = 1;
  auto unitAt = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // Since the size is even, i + 2 < size guarantees that both bytes of the next unit exist.
      if (i + 2 >= bytes.size()) return fault("unpaired UTF-16 surrogate", line);
      const char32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return fault("unpaired UTF-16 surrogate", line);
      out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      // Together with the loop's own step, this skips both units of the pair.
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return fault("unpaired UTF-16 surrogate", line);
    } else {
      if (unit == '\n') ++line;
      out.push_back(unit);
    }
  }
  return out;
}

// A byte-order mark is stripped and chooses the decoder; text without one is taken as UTF-8.
std::expected<Text, StringsTableError> decode(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decodeUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), true);
  return decodeUtf8(bytes);
}

// Encodes one code point in one to four bytes; the decoders and the escapes keep it within
// 0x10FFFF.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::optional<unsigned> hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// These are the characters a string may use without quotes, as in the entry `title = Main_Menu;`.
bool isUnquotedChar(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// A single pass over decoded text; no recursion, so hostile nesting cannot
// exhaust the stack.
class Parser {
 public:
  explicit Parser(const Text& text) : text_(text) {}

  // Reads entries until only space and comments remain. An entry is a string, optionally followed
  // by '=' and a second string, then ';'. A key with no value maps to itself, and a repeated key
  // keeps its last value.
  std::expected<StringsTable, StringsTableError> parse() {
    StringsTable table;
    for (;;) {
      if (auto skipped = skipSpace(); !skipped) return std::unexpected(skipped.error());
      if (atEnd()) return table;
      auto key = readString();
      if (!key) return std::unexpected(key.error());
      if (auto skipped = skipSpace(); !skipped) return std::unexpected(skipped.error());
      std::string value = *key;
      if (peek() == U'=') {
        ++pos_;
        if (auto skipped = skipSpace(); !skipped) return std::unexpected(skipped.error());
        auto read = readString();
        if (!read) return std::unexpected(read.error());
        value = std::move(*read);
        if (auto skipped = skipSpace(); !skipped) return std::unexpected(skipped.error());
      }
      // The line reported is where the parser stopped, not where the entry began.
      if (peek() != U';') return fault("expected ';' after an entry", line_);
      ++pos_;
      table.insert_or_assign(std::move(*key), std::move(value));
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char32_t peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : U'\0';
  }
  char32_t take() {
    const char32_t c = text_[pos_++];
    if (c == U'\n') ++line_;
    return c;
  }

  std::expected<void, StringsTableError> skipSpace() {
    while (!atEnd()) {
      const char32_t c = peek();
      if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
          c == 0xFEFF) {
        take();
      } else if (c == U'/' && peek(1) == U'*') {
        const std::size_t opened = line_;
        pos_ += 2;
        for (;;) {
          if (atEnd()) return fault("unterminated comment", opened);
          if (peek() == U'*' && peek(1) == U'/') {
            pos_ += 2;
            break;
          }
          take();
        }
      } else if (c == U'/' && peek(1) == U'/') {
        while (!atEnd() && peek() != U'\n') take();
      } else {
        break;
      }
    }
    return {};
  }

  // Accepts a quoted string or a bare run of isUnquotedChar characters; anything else where a
  // string belongs is an error.
  std::expected<std::string, StringsTableError> readString() {
    if (atEnd()) return fault("unexpected end of table", line_);
    if (peek() == U'"') return readQuoted();
    std::string out;
    while (!atEnd() && isUnquotedChar(peek())) appendUtf8(out, take());
    if (out.empty()) return fault("expected a string", line_);
    return out;
  }

  // Raw newlines are allowed inside quotes. An unterminated string reports the line of its opening
  // quote.
  std::expected<std::string, StringsTableError> readQuoted() {
    const std::size_t opened = line_;
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (atEnd()) return fault("unterminated string", opened);
      const char32_t c = take();
      if (c == U'"') return out;
      if (c != U'\\') {
        appendUtf8(out, c);
        continue;
      }
      if (atEnd()) return fault("unterminated string", opened);
      auto escaped = readEscape();
      if (!escaped) return std::unexpected(escaped.error());
      appendUtf8(out, *escaped);
    }
  }

  // The character after a backslash, and what follows it for \U and octal.
  std::expected<char32_t, StringsTableError> readEscape() {
    const char32_t c = take();
    switch (c) {
      case U'a':
        return U'\a';
      case U'b':
        return U'\b';
      case U'f':
        return U'\f';
      case U'n':
        return U'\n';
      case U'r':
        return U'\r';
      case U't':
        return U'\t';
      case U'v':
        return U'\v';
      case U'U':
      case U'u':
        return readUnicodeEscape();
      default:
        break;
    }
    // Octal takes one to three digits: \101 gives 0x41, and \0 gives 0.
    if (c >= U'0' && c <= U'7') {
      char32_t value = c - U'0';
      for (int k = 0; k < 2 && peek() >= U'0' && peek() <= U'7'; ++k) {
        value = value * 8 + (take() - U'0');
      }
      return value;
    }
    return c;  // \" \' \\ and any other character stand for themselves
  }

  std::expected<std::optional<char32_t>, StringsTableError> readHexUnit() {
    char32_t value = 0;
    int digits = 0;
    while (digits < 4) {
      auto h = hexValue(peek());
      if (!h) break;
      value = value * 16 + *h;
      ++pos_;
      ++digits;
    }
    if (digits == 0) return fault("\\U without hex digits", line_);
    return value;
  }

  // A character beyond 0xFFFF needs two adjacent escapes, high then low: \UD83D\UDE00 gives
  // 0x1F600. A lone half fails.
  std::expected<char32_t, StringsTableError> readUnicodeEscape() {
    auto unit = readHexUnit();
    if (!unit) return std::unexpected(unit.error());
    const char32_t high = **unit;
    if (high >= 0xDC00 && high <= 0xDFFF) return fault("unpaired surrogate escape", line_);
    if (high < 0xD800 || high > 0xDBFF) return high;
    if (peek() != U'\\' || (peek(1) != U'U' && peek(1) != U'u')) {
      return fault("unpaired surrogate escape", line_);
    }
    pos_ += 2;
    auto low = readHexUnit();
    if (!low) return std::unexpected(low.error());
    if (**low < 0xDC00 || **low > 0xDFFF) return fault("unpaired surrogate escape", line_);
    return 0x10000 + ((high - 0xD800) << 10) + (**low - 0xDC00);
  }

  // Refers to the caller's text, which must outlive the parser; parseStringsTable keeps it alive
  // for the whole parse.
  const Text& text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

std::expected<StringsTable, StringsTableError> parseStringsTable(std::string_view bytes) {
  // The size limit is checked before decoding, so an oversized input is never decoded.
  if (bytes.size() > kMaxStringsTableBytes) return fault("table too large");
  auto text = decode(bytes);
  if (!text) return std::unexpected(text.error());
  return Parser(*text).parse();
}

std::expected<StringsTable, StringsTableError> readStringsTableFile(
    const std::filesystem::path& path) {
  std::error_code ec;
  // Directories and other files that are not regular are refused, as is a path that cannot be
  // examined.
  if (!std::filesystem::is_regular_file(path, ec)) return fault("not a regular file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fault("cannot read the file size");
  if (size > kMaxStringsTableBytes) return fault("table too large");

  std::ifstream in(path, std::ios::binary);
  if (!in) return fault("cannot open the file");
  // Ask for one byte more than the size said: getting it means the file grew
  // while we looked, and a half-read table is worse than none.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short read sets only eof and fail; bad() signals a real read error.
  if (in.bad()) return fault("cannot read the file");
  // A gcount() above size means the extra byte arrived. A file that shrank is kept at the length
  // actually read.
  if (static_cast<std::size_t>(in.gcount()) > size) return fault("the file changed while read");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return parseStringsTable(bytes);
}

}  // namespace nimbra

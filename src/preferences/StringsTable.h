#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nimbra {

// One "Localizable.strings" table: English key -> translated text, both UTF-8.
using StringsTable = std::unordered_map<std::string, std::string>;

// Why a table could not be read. `line` is 1-based; 0 when the fault is not
// at one place (size, encoding of the whole file, unreadable file).
struct StringsTableError {
  std::string reason;
  std::size_t line = 0;
};

// Tables are a few kilobytes; anything far larger is not ours to load.
inline constexpr std::size_t kMaxStringsTableBytes = 2 * 1024 * 1024;

// Parses the text of a strings table:
//   /* comment */  // comment
//   "key" = "value";     key = value;     "key";   (the last maps key to itself)
// The file is UTF-8 (with or without a byte-order mark) or UTF-16 with a
// byte-order mark, either byte order. Quoted strings know the escapes
// \" \' \\ \a \b \f \n \r \t \v, octal \ooo (one to three digits, \0 included)
// and \Uxxxx / \uxxxx (one to four hex digits; surrogate pairs combine); any
// other escaped character stands for itself. A later entry with the same key
// replaces an earlier one. Any fault rejects the whole table.
std::expected<StringsTable, StringsTableError> parseStringsTable(std::string_view bytes);

// Reads and parses a table file; refuses anything that is not a regular file
// or is larger than kMaxStringsTableBytes.
std::expected<StringsTable, StringsTableError> readStringsTableFile(
    const std::filesystem::path& path);

}  // namespace nimbra

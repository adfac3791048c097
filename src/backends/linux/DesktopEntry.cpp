/*
 * Writes and reads back the parts of an autostart entry this backend uses. execLineFor quotes the
 * program path, doubles "%" and then applies string-value escapes. splitExecLine undoes those
 * steps in reverse order, starting with unescapeString. readDesktopEntryGroup returns values still
 * escaped, so an Exec value taken from it goes to splitExecLine as it is.
 */
#include "backends/linux/DesktopEntry.h"

namespace nimbra::linux_backend {

namespace {

// These characters put the argument in double quotes: "/opt/My App/run" is written with quotes
// around it because of the space.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Inside quotes only these four take a backslash, and splitExecLine rejects a backslash before
// anything else.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// Rejects truncated sequences, stray continuation bytes, overlong forms, surrogates and values
// above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1;
      code = byte & 0x1Fu;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2;
      code = byte & 0x0Fu;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3;
      code = byte & 0x07u;
    } else {
      return false;
    }
    // The lead byte sits at i, so its last continuation byte is at i + extra, which must fall
    // inside the text.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // The table is indexed by the count of continuation bytes. The pair C0 80 decodes to 0, which
    // is below 0x80, so it is refused as overlong.
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// A carriage return is dropped only at the end, so CRLF lines read like LF lines.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Undoes the escapes of a string value: \s \n \t \r \\. Any other escape is
// kept as it is, so that the Exec quoting rules see their own backslashes.
std::string unescapeString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> execLineFor(std::string_view program) {
  if (program.empty() || !isValidUtf8(program)) return std::nullopt;
  for (char c : program) {
    auto byte = static_cast<unsigned char>(c);
    // Newline, tab and carriage return are allowed because the string escapes below write them as
    // \n, \t and \r.
    bool allowedControl = c == '\n' || c == '\t' || c == '\r';
    if ((byte < 0x20 && !allowedControl) || byte == 0x7f) return std::nullopt;
  }
  // A carriage return is not in the reserved list, but an unquoted one would
  // be taken for white space by many readers.
  bool quote = program.find_first_of(kReserved) != std::string_view::npos ||
               program.find('\r') != std::string_view::npos;
  std::string argument;
  if (quote) argument += '"';
  for (char c : program) {
    if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) argument += '\\';
    argument += c;
    // "%" starts a field code in Exec, so it is doubled whether or not the argument is quoted.
    if (c == '%') argument += '%';
  }
  if (quote) argument += '"';

  // String escaping comes last, so each backslash added for quoting is doubled again: the path
  // /a\b ends up as /a\\\\b inside its quotes.
  std::string value;
  for (char c : argument) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

// An empty or all-white-space value gives an empty list, not none.
std::optional<std::vector<std::string>> splitExecLine(std::string_view value) {
  std::string text = unescapeString(value);
  std::vector<std::string> arguments;
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (i < text.size()) {
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    std::string argument;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i == text.size() || kEscapedInQuotes.find(text[i]) == std::string_view::npos) {
            return std::nullopt;
          }
          c = text[i++];
        } else if (c == '%' && i < text.size() && text[i] == '%') {
          ++i;
        }
        argument += c;
      }
      // A closing quote must end the argument, so "ab"c is refused rather than joined.
      if (!closed || (i < text.size() && !isSpace(text[i]))) return std::nullopt;
    } else {
      // Unquoted text keeps its backslashes as they are; only "%%" is folded.
      while (i < text.size() && !isSpace(text[i])) {
        char c = text[i++];
        if (c == '%' && i < text.size() && text[i] == '%') ++i;
        argument += c;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::optional<std::map<std::string, std::string>> readDesktopEntryGroup(std::string_view text) {
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  bool found = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A second [Desktop Entry] header resumes collection; any other header stops it until the
      // next one.
      inGroup = line == "[Desktop Entry]";
      found = found || inGroup;
      continue;
    }
    if (!inGroup) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = trim(line.substr(0, equals));
    if (key.find('[') != std::string_view::npos) continue;
    // emplace keeps the first of duplicate keys.
    keys.emplace(std::string(key), std::string(trim(line.substr(equals + 1))));
  }
  if (!found) return std::nullopt;
  return keys;
}

}  // namespace nimbra::linux_backend

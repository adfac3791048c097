/*
 * Fills and checks the translated format strings that come from the strings tables, allowing only
 * one text directive. formatText copies the format byte by byte and puts the argument at the first
 * "%@" or "%1$@". formatFault uses directivesIn to count "%@" in the key and in the translation,
 * and rejects a translation that holds any other directive.
 */
#include "preferences/TextFormat.h"

namespace nimbra {

namespace {

struct Directives {
  int values = 0;          // "%@"
  std::string_view other;  // the first other directive, if any
};

// Scans from each '%' in turn. "%%" and "%@" use up two bytes. A '%' followed by a letter, a digit
// or one of "$*#.{@" starts some other directive, and only the first one is kept. A '%' followed
// by anything else, or at the end, is plain text. For example, "%1$@" counts as other ('1'), while
// "100 %" counts nothing.
Directives directivesIn(std::string_view text) {
  constexpr std::string_view kDirectiveStart =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789$*#.{@";
  Directives found;
  for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("%%")) {
      i += 2;
    } else if (rest.starts_with("%@")) {
      ++found.values;
      i += 2;
    } else if (rest.size() > 1 && kDirectiveStart.find(rest[1]) != std::string_view::npos) {
      if (found.other.empty()) found.other = rest.substr(0, 2);
      i += 2;
    } else {
      ++i;
    }
  }
  return found;
}

}  // namespace

// Only one substitution is made, so "%@ of %@" with argument "A" gives "A of %@". A '%' at the end
// or before any other character is copied unchanged and the scan moves on by one byte.
std::string formatText(std::string_view format, std::string_view argument) {
  std::string out;
  out.reserve(format.size() + argument.size());
  bool substituted = false;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    const std::string_view rest = format.substr(i);
    if (rest.starts_with("%%")) {
      out.push_back('%');
      i += 2;
    } else if (!substituted && rest.starts_with("%@")) {
      out.append(argument);
      substituted = true;
      i += 2;
    } else if (!substituted && rest.starts_with("%1$@")) {
      out.append(argument);
      substituted = true;
      i += 4;
    } else {
      out.push_back('%');
      ++i;
    }
  }
  return out;
}

std::optional<std::string> formatFault(std::string_view key, std::string_view translation) {
  const Directives wanted = directivesIn(key), found = directivesIn(translation);
  // The other directive is checked before the count, so a translation holding both "%d" and the
  // wrong number of "%@" reports the "%d".
  if (!found.other.empty()) {
    return "holds the directive \"" + std::string(found.other) + "\"; only %@ and %% are allowed";
  }
  if (found.values != wanted.values) {
    return "holds " + std::to_string(found.values) + " \"%@\" where the key has " +
           std::to_string(wanted.values);
  }
  return std::nullopt;
}

}  // namespace nimbra

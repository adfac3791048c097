#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbra {

// Fills a translated format with its one text value. Formats come from the
// strings tables, which are outside input, so this is deliberately not printf:
// - the first "%@" (or its positional form "%1$@") becomes `argument`, as text;
// - "%%" becomes "%";
// - every other "%" sequence ("%n", "%s", "%d", a second "%@", a lone "%")
//   is kept exactly as written.
std::string formatText(std::string_view format, std::string_view argument);

// Why a table's `translation` cannot stand for `key`: it holds another number
// of "%@" than the key, or a "%" that begins any other directive ("%d",
// "%1$@", "%s"). "%%" is a percent sign and a "%" before a space, a
// punctuation mark or the end is plain text ("100 %"). None when it can.
std::optional<std::string> formatFault(std::string_view key, std::string_view translation);

}  // namespace nimbra

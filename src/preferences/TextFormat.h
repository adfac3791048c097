#pragma once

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

}  // namespace nimbra

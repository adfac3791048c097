#pragma once

#include <string>
#include <string_view>

namespace nimbra {

// A window title without the white space and line breaks (the Unicode
// White_Space set) at either end. Bytes that are not valid UTF-8 are kept as
// they are: a title is shown, never rejected.
std::string trimmedTitle(std::string_view title);

}  // namespace nimbra

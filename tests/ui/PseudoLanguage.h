#pragma once

#include <string>
#include <string_view>

namespace nimbra::ui {

// The pseudo-language of the screenshots, for finding layouts that cannot
// hold longer texts: every letter accented and the text about 35 % longer,
// in brackets ("Apply Settings" -> "[Àƥƥļý Šéţţîñĝš ·····]"), with "%@" and
// "%%" kept intact. Never shipped and never offered as a choice.
std::string pseudoText(std::string_view english);

}  // namespace nimbra::ui

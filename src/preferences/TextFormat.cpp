#include "preferences/TextFormat.h"

namespace nimbra {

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

}  // namespace nimbra

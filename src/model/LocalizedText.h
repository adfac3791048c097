#pragma once

#include <optional>
#include <string>

namespace nimbra {

// A text to show, kept as its English lookup key and, for a key with "%@",
// the value that fills it. The interface looks it up in the user's language
// when it shows it, so a change of language reaches texts already set.
struct LocalizedText {
  std::string key;
  std::optional<std::string> argument;

  friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

}  // namespace nimbra

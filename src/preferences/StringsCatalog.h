#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "preferences/StringsTable.h"

namespace nimbra {

// Looks English keys up in "<resources>/<code>.lproj/Localizable.strings".
// Keeps the table of the last code asked for, so a change of language takes
// effect on the next lookup. A missing folder or table shows the keys
// unchanged without a word; a table that exists but cannot be read shows the
// keys too, and says so once per file on `diagnostics`.
class StringsCatalog {
 public:
  explicit StringsCatalog(std::optional<std::filesystem::path> resourcesDirectory,
                          std::ostream* diagnostics = nullptr);

  // The text for `key` in the language `code`; `key` itself when none.
  std::string lookup(std::string_view code, const std::string& key);

  const std::optional<std::filesystem::path>& resourcesDirectory() const { return directory_; }

 private:
  void load(std::string_view code);
  void reportUnreadable(const std::filesystem::path& path, const StringsTableError& error);

  std::optional<std::filesystem::path> directory_;
  std::ostream* diagnostics_;
  std::optional<std::string> loadedCode_;
  std::optional<StringsTable> table_;
  std::set<std::filesystem::path> reported_;
};

}  // namespace nimbra

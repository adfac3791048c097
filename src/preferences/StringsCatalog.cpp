#include "preferences/StringsCatalog.h"

#include <algorithm>
#include <iostream>
#include <system_error>

namespace nimbra {

namespace {

// Codes come from our own table of languages, but a folder name built from
// text is kept to plain letters, digits and dashes all the same.
bool isSafeCode(std::string_view code) {
  return !code.empty() && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

StringsCatalog::StringsCatalog(std::optional<std::filesystem::path> resourcesDirectory,
                               std::ostream* diagnostics)
    : directory_(std::move(resourcesDirectory)),
      diagnostics_(diagnostics != nullptr ? diagnostics : &std::cerr) {}

std::string StringsCatalog::lookup(std::string_view code, const std::string& key) {
  if (!loadedCode_ || *loadedCode_ != code) load(code);
  if (table_) {
    if (auto it = table_->find(key); it != table_->end()) return it->second;
  }
  return key;
}

void StringsCatalog::load(std::string_view code) {
  loadedCode_ = std::string(code);
  table_.reset();
  if (!directory_ || !isSafeCode(code)) return;

  const auto path = *directory_ / (std::string(code) + ".lproj") / "Localizable.strings";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;  // an untranslated language: English keys

  auto table = readStringsTableFile(path);
  if (!table) {
    reportUnreadable(path, table.error());
    return;
  }
  // Swapped out rather than moved: gcc 14 takes the moved-from map left in
  // the expected for its error's string and warns of a delete of a local.
  table_.emplace().swap(*table);
}

void StringsCatalog::reportUnreadable(const std::filesystem::path& path,
                                      const StringsTableError& error) {
  if (!reported_.insert(path).second) return;
  *diagnostics_ << "[NIMBRA] Ignoring strings table " << path.string() << ": " << error.reason;
  if (error.line > 0) *diagnostics_ << " (line " << error.line << ")";
  *diagnostics_ << "; showing English texts.\n";
}

}  // namespace nimbra

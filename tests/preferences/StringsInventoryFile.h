#pragma once

// The key inventory as the ctest fixture strings_inventory_scan writes it
// (scripts/strings-keys --write): a folder named by NIMBRA_STRINGS_INVENTORY
// with translated.strings (the keys every table translates) and
// untranslated.strings (the brand names, looked up but the same everywhere).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "preferences/StringsTable.h"

namespace nimbra::test {

inline std::set<std::string> inventoryKeys(const char* list) {
  const char* folder = std::getenv("NIMBRA_STRINGS_INVENTORY");
  if (folder == nullptr) {
    ADD_FAILURE() << "NIMBRA_STRINGS_INVENTORY is not set: run through ctest, which scans first";
    return {};
  }
  const auto path = std::filesystem::path(folder) / list;
  auto table = readStringsTableFile(path);
  if (!table) {
    ADD_FAILURE() << path << ": " << table.error().reason;
    return {};
  }
  std::set<std::string> keys;
  for (const auto& entry : *table) keys.insert(entry.first);
  return keys;
}

}  // namespace nimbra::test

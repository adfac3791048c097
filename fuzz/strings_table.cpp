// The strings-table reader over any bytes: a table it accepts holds only
// valid UTF-8, and a fault it reports points at a line of the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "model/UnicodeText.h"
#include "preferences/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto table = nimbra::parseStringsTable(bytes);
  if (!table) {
    FUZZ_CHECK(!table.error().reason.empty());
    // UTF-16 has two bytes a line at least, UTF-8 one.
    const auto newlines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    FUZZ_CHECK(table.error().line <= newlines + 1);
    return 0;
  }
  for (const auto& [key, text] : *table) {
    FUZZ_CHECK(nimbra::isValidUtf8(key));
    FUZZ_CHECK(nimbra::isValidUtf8(text));
  }
  return 0;
}

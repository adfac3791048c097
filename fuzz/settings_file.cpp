// The settings-file format over any text: a file that loads writes back as
// a file that loads to the same text again, and every value reads as one of
// the four kinds, which writes back as itself, or as absent.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/linux/SettingsJson.h"

using namespace nimbra::linux_backend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto settings = parseSettings(text);
  if (!settings) return 0;
  for (const auto& [key, value] : settings->items()) {
    const auto setting = toSettingValue(value);
    if (!setting) continue;
    // What the program reads it writes back as the same value (NaN aside,
    // which equals nothing).
    const auto* number = std::get_if<double>(&*setting);
    if (number && std::isnan(*number)) continue;
    FUZZ_CHECK(toSettingValue(toJson(*setting)) == setting);
  }
  // The first write may change numbers (to double precision) and invalid
  // UTF-8 (to U+FFFD); from then on a file reads and writes as itself.
  const std::string written = serializeSettings(*settings);
  const auto reread = parseSettings(written);
  FUZZ_CHECK(reread.has_value());
  const std::string rewritten = serializeSettings(*reread);
  const auto again = parseSettings(rewritten);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(serializeSettings(*again) == rewritten);
  return 0;
}

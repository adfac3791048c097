#include "model/BackdropConfiguration.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace nimbra {
namespace {

// The shortest text that reads back to the same double, always with a
// fractional part when it is a plain integer ("1.0", "0.5", "0.35"). Exponent
// forms and infinities stay as std::to_chars writes them ("1e+20", "-inf");
// every NaN is written "nan", whatever its sign or payload, since all NaNs
// style the same.
void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc{}) {  // cannot happen with this buffer; stay deterministic anyway
    out += "?";
    return;
  }
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  if (text.find_first_of(".eEn") == std::string_view::npos) out += ".0";  // 'n': "inf"
}

}  // namespace

std::string BackdropConfiguration::cacheKey() const {
  std::string key;
  key.reserve(64 + tintHex_.size());
  key += rawValue(mode_);
  key += ':';
  key += tintHex_;
  key += ':';
  appendNumber(key, tintOpacity_);
  key += ':';
  appendNumber(key, frostStrength_);
  key += ':';
  key += rawValue(frostTone_);
  key += ':';
  key += rawValue(glassDepth_);
  return key;
}

}  // namespace nimbra

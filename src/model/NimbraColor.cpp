#include "model/NimbraColor.h"

#include "model/UnicodeText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace nimbra::NimbraColor {
namespace {

constexpr std::size_t kDigits = 6;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

char upper(char c) { return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c; }

unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>(upper(c) - 'A' + 10);
}

struct Rgb8 {
  unsigned r, g, b;
};

// The three channels of a canonical text.
Rgb8 channels(std::string_view canonical) {
  std::uint32_t v = 0;
  for (char c : canonical.substr(1)) v = (v << 4) | digitValue(c);
  return {(v >> 16) & 255u, (v >> 8) & 255u, v & 255u};
}

std::optional<Rgb8> parse(std::string_view text) {
  const auto canonical = normalized(text);
  if (!canonical) return std::nullopt;
  return channels(*canonical);
}

int channelByte(double component) {
  if (std::isnan(component) || component <= 0) return 0;
  if (component >= 1) return 255;
  return static_cast<int>(std::round(component * 255));  // std::round: half away from zero
}

}  // namespace

std::optional<std::string> normalized(std::string_view text) {
  // Bytes that are not UTF-8 could never be part of a colour.
  if (!isValidUtf8(text)) return std::nullopt;
  std::string_view digits = trimmedWhiteSpace(text);
  if (digits.starts_with('#')) digits.remove_prefix(1);  // one only: "##..." keeps the second
  // The six user-perceived characters must each be one of the hex digits. A
  // character is a hex digit only when it is that single ASCII code point (a
  // digit with a combining mark is a different character), so this is the
  // same as six ASCII hex bytes.
  if (digits.size() != kDigits) return std::nullopt;
  std::string result = "#";
  for (char c : digits) {
    if (!isHexDigit(c)) return std::nullopt;
    result += upper(c);
  }
  return result;
}

bool isDark(std::string_view hex) {
  const auto rgb = parse(hex);
  if (!rgb) return false;
  const double luminance =
      0.2126 * rgb->r / 255.0 + 0.7152 * rgb->g / 255.0 + 0.0722 * rgb->b / 255.0;
  return luminance < 0.53;
}

RgbColor nimbraColor(std::string_view hex) {
  const Rgb8 rgb = parse(hex).value_or(channels(defaultHex));
  return RgbColor{rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1.0};
}

std::string hex(const RgbColor& color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", channelByte(color.red),
                channelByte(color.green), channelByte(color.blue));
  return buffer;
}

std::string hex(const std::optional<RgbColor>& color) {
  if (!color) return std::string(defaultHex);
  return hex(*color);
}

}  // namespace nimbra::NimbraColor

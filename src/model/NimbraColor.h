#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/RgbColor.h"
#include "model/TextKey.h"

// The backdrop's tint colour. Tints are stored, persisted and compared as hex
// text in one canonical form: "#" and six upper-case hex digits. Everything
// that produces a tint text goes through normalized() or hex().
namespace nimbra::NimbraColor {

// The first preset, "Sand".
inline constexpr std::string_view defaultHex = "#B99F84";

struct TintPreset {
  std::string_view name;  // English display name, a text lookup key
  std::string_view hex;   // canonical form
  constexpr std::string_view id() const { return hex; }
};

// The swatch grid, in order.
inline constexpr std::array<TintPreset, 24> presets{{
    {textKey("Sand"), "#B99F84"},         {textKey("Champagne"), "#D8C2A3"},
    {textKey("Ivory"), "#F1E6D6"},        {textKey("Linen"), "#E5D8CB"},
    {textKey("Taupe"), "#CBB6A0"},        {textKey("Cocoa"), "#927968"},
    {textKey("Clay"), "#AD8D78"},         {textKey("Pebble"), "#B4B1A5"},
    {textKey("Moss"), "#465D59"},         {textKey("Sage"), "#8DAA9A"},
    {textKey("Sage Mist"), "#C7D6CE"},    {textKey("Forest"), "#597463"},
    {textKey("Ocean Mist"), "#B9C8D2"},   {textKey("Slate Blue"), "#8EA9BC"},
    {textKey("Storm"), "#7B8CAA"},        {textKey("Deep Blue"), "#546B83"},
    {textKey("Blush"), "#D9C9BA"},        {textKey("Dusty Rose"), "#BE9A92"},
    {textKey("Terracotta"), "#B97A6A"},   {textKey("Pale Gold"), "#DAC79A"},
    {textKey("Antique Gold"), "#AA956A"}, {textKey("Ash"), "#8E8981"},
    {textKey("Graphite"), "#595C61"},     {textKey("Onyx"), "#212020"},
}};

// The canonical form of a six-digit hex colour ("#" optional, white space and
// line breaks around it ignored); none for anything else, including text that
// is not valid UTF-8.
std::optional<std::string> normalized(std::string_view text);

// True when the colour's Rec. 709 luminance is below 0.53; false for text
// that is not a hex colour.
bool isDark(std::string_view hex);

// The colour of a hex text, alpha 1; the default tint's colour when the text
// is not a hex colour.
RgbColor nimbraColor(std::string_view hex);

// The canonical hex text of a colour. Components are limited to [0, 1] (NaN
// counts as 0) and rounded half away from zero; alpha is ignored.
std::string hex(const RgbColor& color);

// As above for a colour that may have no RGB form (a pattern, say): none
// gives defaultHex.
std::string hex(const std::optional<RgbColor>& color);

}  // namespace nimbra::NimbraColor

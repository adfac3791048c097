/*
 * Builds the pseudo-language text for the screenshots by walking the English text byte by byte.
 * Each ASCII letter becomes an accented form from a fixed table, and "%@" and "%%" are copied
 * whole. Characters are counted as UTF-8 code points; that count then sizes the closing space, the
 * run of middle dots and the bracket.
 */
#include "PseudoLanguage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace nimbra::ui {
namespace {

// Accented forms with marks above and below, so a clipped line shows.
constexpr std::array<std::pair<char, std::string_view>, 52> kAccents{{
    {'a', "à"}, {'b', "ƀ"}, {'c', "ç"}, {'d', "ď"}, {'e', "é"}, {'f', "ƒ"}, {'g', "ĝ"}, {'h', "ĥ"},
    {'i', "î"}, {'j', "ĵ"}, {'k', "ķ"}, {'l', "ļ"}, {'m', "ɱ"}, {'n', "ñ"}, {'o', "ö"}, {'p', "ƥ"},
    {'q', "ʠ"}, {'r', "ŕ"}, {'s', "š"}, {'t', "ţ"}, {'u', "û"}, {'v', "ṽ"}, {'w', "ŵ"}, {'x', "ẋ"},
    {'y', "ý"}, {'z', "ž"}, {'A', "À"}, {'B', "Ɓ"}, {'C', "Ç"}, {'D', "Ď"}, {'E', "É"}, {'F', "Ƒ"},
    {'G', "Ĝ"}, {'H', "Ĥ"}, {'I', "Î"}, {'J', "Ĵ"}, {'K', "Ķ"}, {'L', "Ļ"}, {'M', "Ṁ"}, {'N', "Ñ"},
    {'O', "Ö"}, {'P', "Ƥ"}, {'Q', "Ǫ"}, {'R', "Ŕ"}, {'S', "Š"}, {'T', "Ţ"}, {'U', "Û"}, {'V', "Ṽ"},
    {'W', "Ŵ"}, {'X', "Ẋ"}, {'Y', "Ý"}, {'Z', "Ž"},
}};

// Linear search of the 52 entries; any byte not in the table, including any byte of a multi-byte
// UTF-8 character, yields an empty view and is copied unchanged.
std::string_view accented(char c) {
  for (const auto& [plain, mark] : kAccents) {
    if (plain == c) return mark;
  }
  return {};
}

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them in the count counts each code
// point once.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string pseudoText(std::string_view english) {
  // Empty input stays empty, with no brackets or dots.
  if (english.empty()) return {};
  std::string out = "[";
  std::size_t characters = 0;
  for (std::size_t i = 0; i < english.size(); ++i) {
    const std::string_view rest = english.substr(i);
    // Each placeholder is copied untouched and counted as two characters, and ++i skips its second
    // byte.
    if (rest.starts_with("%@") || rest.starts_with("%%")) {
      out.append(rest.substr(0, 2));
      ++i;
      characters += 2;
      continue;
    }
    if (!isContinuationByte(english[i])) ++characters;
    const std::string_view mark = accented(english[i]);
    if (mark.empty()) {
      out.push_back(english[i]);
    } else {
      out.append(mark);
    }
  }
  // The brackets and the space count towards the 35 %; at least one dot.
  const auto extra = static_cast<std::size_t>(std::lround(0.35 * double(characters)));
  out.push_back(' ');
  // The dot count is extra minus 3, and at least one. For 20 characters, extra is lround(7.0) = 7,
  // giving 4 dots; with two brackets and a space that makes 7 added. For "Hi", extra is 1, giving
  // one dot: "[Ĥî ·]".
  for (std::size_t dot = 0; dot < std::max<std::size_t>(1, extra > 3 ? extra - 3 : 1); ++dot) {
    out.append("·");
  }
  out.push_back(']');
  return out;
}

}  // namespace nimbra::ui

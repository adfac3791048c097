/*
 * Converts bytes to and from standard padded Base64. The decoder accepts exactly the text the
 * encoder would produce for the same bytes. It rejects any other character, any misplaced "=", and
 * any pad bits that are not zero.
 */
#include "updates/Base64.h"

#include <algorithm>

namespace nimbra {

namespace {

// Any character outside the alphabet, including "=", returns -1, and the decoder fails on it.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Every started group of 3 bytes becomes 4 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned value = static_cast<unsigned>(bytes[i]) << 16;
    if (n > 1) value |= static_cast<unsigned>(bytes[i + 1]) << 8;
    if (n > 2) value |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      // A group with n real bytes carries n + 1 data characters. With n = 1, positions 0 and 1 are
      // data and 2 and 3 are "=".
      out += k <= n ? kAlphabet[(value >> (18 - 6 * k)) & 0x3Fu] : '=';
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decodeBase64Strict(std::string_view text) {
  // Empty text passes every check and decodes to no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    // Only the final characters are counted as padding. A third "=" further left stays data and
    // fails in sextet.
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  }

  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t pads = last ? padding : 0;
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Pad positions add zero bits, so value always holds 24 bits before the bytes are taken out.
      if (k >= 4 - pads) {
        value <<= 6;
        continue;
      }
      const int s = sextet(text[i + k]);
      if (s < 0) return std::nullopt;  // also any "=" before the end
      value = (value << 6) | static_cast<unsigned>(s);
    }
    // Bits below the last whole byte must be zero, so each key has one text.
    if (pads == 1 && (value & 0xFFu) != 0) return std::nullopt;
    if (pads == 2 && (value & 0xFFFFu) != 0) return std::nullopt;
    // A group gives 3 bytes minus its pads: 1 byte for two pads, 2 for one.
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    if (pads < 2) out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFFu));
    if (pads < 1) out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  }
  return out;
}

}  // namespace nimbra

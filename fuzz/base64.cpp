// Strict Base64 over any text: every accepted text is the one canonical
// encoding of the bytes it decodes to.

#include "updates/Base64.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"

namespace {

std::string encode(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned value = 0;
    for (std::size_t k = 0; k < 3; ++k) value = (value << 8) | (k < n ? bytes[i + k] : 0u);
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= n ? kAlphabet[(value >> (18 - 6 * k)) & 0x3Fu] : '=';
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto bytes = nimbra::decodeBase64Strict(text)) {
    FUZZ_CHECK(encode(*bytes) == text);
  }
  // And the other way: any bytes encode to a text that decodes to them.
  const std::vector<std::uint8_t> raw(data, data + size);
  const auto decoded = nimbra::decodeBase64Strict(encode(raw));
  FUZZ_CHECK(decoded && *decoded == raw);
  return 0;
}

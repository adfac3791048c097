// Strict Base64 over any text and any bytes: every accepted text is the one
// canonical encoding of the bytes it decodes to, and every encoding decodes
// back to its bytes.

#include "updates/Base64.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto bytes = nimbra::decodeBase64Strict(text)) {
    FUZZ_CHECK(nimbra::encodeBase64(*bytes) == text);
  }
  const std::vector<std::uint8_t> raw(data, data + size);
  const auto decoded = nimbra::decodeBase64Strict(nimbra::encodeBase64(raw));
  FUZZ_CHECK(decoded && *decoded == raw);
  return 0;
}

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra {

// Decodes standard Base64 (RFC 4648, "+/" alphabet) strictly: the length is a
// multiple of four, "=" appears only as one or two final pad characters, the
// bits a pad leaves over are zero, and nothing else (no whitespace, no line
// breaks, no URL-safe alphabet) is accepted. None when the text is not that.
std::optional<std::vector<std::uint8_t>> decodeBase64Strict(std::string_view text);

// Standard Base64 with padding, the one text decodeBase64Strict accepts.
std::string encodeBase64(const std::vector<std::uint8_t>& bytes);

}  // namespace nimbra

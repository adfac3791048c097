#pragma once

// The window table (tracking/WindowTable.h) of a sway desktop, for
// `brisval-nimbra --list-windows`: one GET_TREE over the socket at `path`.

#include <expected>
#include <string>

namespace nimbra::sway {

// The error says why sway could not be read.
std::expected<std::string, std::string> windowTableOfSway(const std::string& path);

}  // namespace nimbra::sway

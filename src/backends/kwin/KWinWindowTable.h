#pragma once

// The window table (tracking/WindowTable.h) of a KWin desktop, for
// `brisval-nimbra --list-windows`: a copy of our script under a name of its
// own (so a running program keeps its own), one report, then unloaded.

#include <expected>
#include <filesystem>
#include <string>

namespace nimbra::kwin {

// The error says why KWin could not be read.
std::expected<std::string, std::string> windowTableOfKWin(const std::string& identifier,
                                                          const std::filesystem::path& resources);

}  // namespace nimbra::kwin

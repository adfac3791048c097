#pragma once

// The window table (tracking/WindowTable.h) of a Hyprland desktop, for
// `brisval-nimbra --list-windows`: the monitor and client lists over the
// request socket of the instance in `folder`.

#include <expected>
#include <filesystem>
#include <string>

namespace nimbra::hyprland {

// The error says why Hyprland could not be read.
std::expected<std::string, std::string> windowTableOfHyprland(const std::filesystem::path& folder);

}  // namespace nimbra::hyprland

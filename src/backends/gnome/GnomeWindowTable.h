#pragma once

// The window table (tracking/WindowTable.h) of a GNOME session, for
// `brisval-nimbra --list-windows`: registers with the program's Shell
// extension, reads its windows once and goes. The extension answers one
// program at a time: while the program runs, it is refused (and says so).

#include <expected>
#include <string>

namespace nimbra::gnome {

// The error says why the shell could not be read.
std::expected<std::string, std::string> windowTableOfGnome();

}  // namespace nimbra::gnome

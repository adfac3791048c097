#pragma once

// The window table (tracking/WindowTable.h) of an X11 display.

#include <expected>
#include <string>

#include "tracking/WindowTable.h"

namespace nimbra::x11 {

// The table of the display `display` (null: $DISPLAY), opening only what
// the table needs: the connection, the window list and the applications
// (without reading desktop files, whose names the table does not show).
// The error says why the display could not be read.
std::expected<std::string, std::string> windowTableOfDisplay(const char* display);

}  // namespace nimbra::x11

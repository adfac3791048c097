#pragma once

// The window list as a table of text, for `brisval-nimbra --list-windows`:
// one line per record, front to back, under a header. Columns: window
// number, owner, layer, alpha, size, whether the window can be locked as the
// focus window (the program's own rule, WindowRecords::focusChoices), and
// the title. A field the record lacks shows as "-".

#include <expected>
#include <string>
#include <vector>

#include "platform/WindowServer.h"
#include "tracking/WindowRecords.h"

namespace nimbra::x11 {

std::string windowTable(const std::vector<RawWindowRecord>& records, ProcessID ownPid,
                        const WindowRecords::AppLookup& application);

// The table of the display `display` (null: $DISPLAY), opening only what
// the table needs: the connection, the window list and the applications
// (without reading desktop files, whose names the table does not show).
// The error says why the display could not be read.
std::expected<std::string, std::string> windowTableOfDisplay(const char* display);

}  // namespace nimbra::x11

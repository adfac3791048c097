#pragma once

// The window list as a table of text, for `brisval-nimbra --list-windows`:
// one line per record, front to back, under a header. Columns: window
// number, owner, layer, alpha, size, whether the window can be locked as the
// focus window (the program's own rule, WindowRecords::focusChoices), and
// the title. A field the record lacks shows as "-".

#include <string>
#include <vector>

#include "platform/WindowServer.h"
#include "tracking/WindowRecords.h"

namespace nimbra {

std::string windowTable(const std::vector<RawWindowRecord>& records, ProcessID ownPid,
                        const WindowRecords::AppLookup& application);

}  // namespace nimbra

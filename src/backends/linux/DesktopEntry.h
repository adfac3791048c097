#pragma once

// The parts of the freedesktop Desktop Entry format the autostart entry needs:
// writing an Exec line that survives any path, and reading an entry back.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbra::linux_backend {

// The value for "Exec=" that runs `program` with no arguments. The argument
// is quoted when it holds a reserved character (with \ " ` $ escaped inside
// the quotes), "%" is doubled, and the result is escaped as a string value
// (\\ \n \t \r), in that order. None when the text cannot be written in an
// entry at all (other control characters, invalid UTF-8).
std::optional<std::string> execLineFor(std::string_view program);

// The arguments of an "Exec=" value as it appears in the file (string escapes
// undone, quoting undone, "%%" as "%"). None when the value is malformed
// (unterminated quote, stray escape).
std::optional<std::vector<std::string>> splitExecLine(std::string_view value);

// The keys of the "[Desktop Entry]" group, raw (string escapes not undone).
// Comments, blank lines, other groups and localised keys ("Name[de]") are
// skipped. None when the group is missing.
std::optional<std::map<std::string, std::string>> readDesktopEntryGroup(std::string_view text);

}  // namespace nimbra::linux_backend

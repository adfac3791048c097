#pragma once

#include <cstdint>

namespace nimbra {

// A process on the desktop.
using ProcessID = std::int32_t;
// A window in the window list. One number space across the list, the
// program's own panels and geometry reads; 0 is no window.
using WindowNumber = std::int64_t;

}  // namespace nimbra

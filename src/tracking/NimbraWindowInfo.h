#pragma once

#include <cstdint>
#include <string>

#include "platform/PanelHost.h"
#include "platform/Workspace.h"

namespace nimbra {

// One entry of the on-screen window list as read, with defaults for the
// fields the window server left out.
struct NimbraWindowInfo {
  WindowNumber number = 0;
  ProcessID ownerPID = 0;
  std::string name;         // empty when absent or not text
  std::int64_t layer = -1;  // -1 when absent or not a number
  double width = 0;         // 0 when absent
  double height = 0;        // 0 when absent

  friend bool operator==(const NimbraWindowInfo&, const NimbraWindowInfo&) = default;
};

}  // namespace nimbra

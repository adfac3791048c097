#pragma once

#include <optional>
#include <string>

#include "platform/WindowServer.h"

namespace nimbra::test {

// An ordinary, well-formed record; tests then spoil the field they are about.
inline RawWindowRecord rawWindow(double number, double pid, double width = 800, double height = 600,
                                 RawValue alpha = {}, RawValue name = std::string("Doc"),
                                 RawValue layer = 0.0) {
  RawWindowRecord r;
  r.number = number;
  r.ownerPID = pid;
  r.layer = layer;
  r.alpha = alpha;
  r.name = name;
  r.bounds = RawBounds{width, height};
  return r;
}

}  // namespace nimbra::test

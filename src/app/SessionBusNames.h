#pragma once

#include <string_view>

namespace nimbra::app {

// Whether `name` has an owner on the user's session bus. False when there is
// no bus, or no D-Bus library to reach it with: the question only refines a
// guess the session's environment could not make.
//
// The D-Bus library (libsystemd's sd-bus) is loaded on first use, so that the
// program front, which asks this only in a session that does not name its
// desktop, starts without it.
bool sessionBusHasName(std::string_view name);

}  // namespace nimbra::app

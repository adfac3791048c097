#pragma once

// What the benchmarks of the X11 program read off it from the outside: its
// processor time and wake-ups through /proc, a private settings folder, and
// the program started on a private X session.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ProcessTimes.h"
#include "XFixture.h"

namespace nimbra::bench {

// User plus system time of `pid` so far, in seconds (clock-tick steps).
double processSeconds(pid_t pid);
// Times any thread of `pid` went to sleep so far (voluntary context
// switches): each is one wake-up once it runs again.
long wakeUps(pid_t pid);

// A settings folder holding `settings`, made the program's configuration and
// runtime folder for every child started afterwards. Remove it when done.
std::filesystem::path freshConfig(const char* name, const std::string& settings);

// The program on `session`'s display, its output piped; exits on failure.
std::unique_ptr<x11::testing::Child> startProgram(x11::testing::XSession& session);

}  // namespace nimbra::bench

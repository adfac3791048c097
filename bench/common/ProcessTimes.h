#pragma once

// What a benchmark reads of another process through /proc.

#include <sys/types.h>

namespace nimbra::bench {

// Time every thread of `pid` spent on a processor so far, in seconds, from
// the scheduler's nanosecond counts (fine enough for a 200 ms fade).
double runSeconds(pid_t pid);

}  // namespace nimbra::bench

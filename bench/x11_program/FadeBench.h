#pragma once

namespace nimbra::bench {

// Switches the program's backdrop off and on ROUNDS times under picom and
// prints how many frames per second each fade showed, what fading cost the
// program beyond the switching itself, and its idle use afterwards.
void fadeFigures(int rounds, double idleSeconds, bool compatibility);

}  // namespace nimbra::bench

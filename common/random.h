// random.h -- the game's only random generator. The escape scenes draw from it; the story
// keeps its state with every page it can go back to. The title and a load seed it from the
// frame clock; every draw advances it, so a seed fixes every outcome.
#pragma once

#include <cstdint>

extern uint32_t g_randomSeed;  // seeded by ResetStoryState
// seed = seed * 48828125 + 1 (mod 2^32); returns the new seed.
uint32_t NextRandom();

// random.cpp -- the game's one random generator.
#include "common/random.h"

uint32_t g_randomSeed;

uint32_t NextRandom() {
    g_randomSeed = g_randomSeed * 48828125u + 1u;
    return g_randomSeed;
}

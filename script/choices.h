// choices.h -- choices offered by [link] and [s].
#pragma once

#include <cstdint>

extern uint8_t ChoicesPresent;  // at least one choice is waiting to be clicked

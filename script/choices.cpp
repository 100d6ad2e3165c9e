// choices.cpp -- choices.
#include "script/choices.h"

uint8_t ChoicesPresent;

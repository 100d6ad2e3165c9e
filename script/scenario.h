// scenario.h -- the scenario text, its current page and the stepper that runs it.
#pragma once

#include <cstdint>

extern uint8_t ScriptRunning;  // the stepper runs while set; [l] clears it, a click sets it
extern uint8_t ScriptWaiting;  // a transition, move or choice holds the stepper

// Once per story frame: one step of the script, then the timed effects and the menu.
void ScriptFrame();

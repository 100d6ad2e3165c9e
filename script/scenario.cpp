// scenario.cpp -- the script engine (stepping comes with the scenario engine).
#include "script/scenario.h"

uint8_t ScriptRunning;
uint8_t ScriptWaiting;

void ScriptFrame() {}

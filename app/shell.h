// shell.h -- start-up, the message loop and shutdown of the game program.
#pragma once

#include <cstdint>

extern int32_t g_isActive;  // frames run only while the window is shown and not minimised

// The window and everything under it, in start-up order. False when the game cannot run
// (the reason has been shown).
bool GameStartup(bool headless = false);
// Pending events first, then one frame and a 1 ms sleep; blocks while minimised.
// Returns when the player closes the game.
void MessageLoop();
// One turn of the loop while the window shows: a frame, then the 1 ms sleep.
void LoopTurn();
// The real loop's pace, measured (the pacing test, the benchmark): warmupFrames turns, then
// whole frames counted over the seconds given. Returns frames a second.
double MeasureLoopPace(int warmupFrames, double seconds);
void GameShutdown();
// The whole program: start-up, loop, shutdown. Returns the exit status.
int GameMain();

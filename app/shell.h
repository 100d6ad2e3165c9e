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
void GameShutdown();
// The whole program: start-up, loop, shutdown. Returns the exit status.
int GameMain();

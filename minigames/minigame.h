// minigame.h -- the escape scenes, chosen by s.0.
#pragma once

void MiniGameFrame();

// layers.cpp -- the scene behind the message window (pictures and effects come with layers).
#include "script/layers.h"

#include "app/frame.h"
#include "audio/sound.h"
#include "gfx/images.h"
#include "script/choices.h"

uint8_t TransitionActive;
uint8_t MoveActive;

void ImageTag(int32_t) {}

void TransTag(int32_t) {}

void MoveTag(int32_t) {}

void TransitionStep() {}

void MoveStep() {}

void GameOver(int32_t n) {
    StopAllSounds();
    g_gameOverFrames = 0;
    // Only the escape failure's picture has a sound; 79 is a slot nothing fills.
    PlayEffect(n == 48 ? 78 : 79);
    g_frameNo = ModeGameOver;
}

void ResetStory() {
    ClearChoices();
    ReleaseMiniGame1Images();
    ReleaseMiniGame2Images();
    ReleaseMiniGame3Images();
    g_currentBackground = -1;
    ReleaseSceneImages();
    g_frameNo = ModeTitleInit;
}

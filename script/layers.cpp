// layers.cpp -- the scene behind the message window.
#include "script/layers.h"

#include "app/frame.h"
#include "gfx/images.h"

void ResetStory() {
    ReleaseMiniGame1Images();
    ReleaseMiniGame2Images();
    ReleaseMiniGame3Images();
    g_currentBackground = -1;
    ReleaseSceneImages();
    g_frameNo = ModeTitleInit;
}

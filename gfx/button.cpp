// button.cpp -- one frame of a picture button.
#include "gfx/button.h"

#include "audio/sound.h"
#include "gfx/input_state.h"

const ButtonFrames kThreeFrames = {0.0f, 1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3, 1.0f};
const ButtonFrames kBackButtonFrames = {2.0f / 3, 1.0f, 1.0f / 3, 2.0f / 3, 0.0f, 1.0f / 3};

bool ButtonStep(Quad* quad, uint8_t* hoverFlag, const ButtonFrames& f) {
    return ButtonStepOver(quad, hoverFlag, f, HitTest(&g_input.pointQuad.quad, quad));
}

bool ButtonStepOver(Quad* quad, uint8_t* hoverFlag, const ButtonFrames& f, bool over) {
    // The normal rows are set on every frame, so a button the pointer has left goes back to normal
    // with no other state.
    SetQuadRows(quad, f.normal0, f.normal1);
    if (!over) {
        *hoverFlag = 1;
        return false;
    }
    SetQuadRows(quad, f.hover0, f.hover1);
    // The flag is set to 1 on every frame off the button, so the hover sound plays once each time
    // the pointer comes onto it.
    if (*hoverFlag) PlayEffect(kSoundHover);
    *hoverFlag = 0;
    if (!LeftPressed()) return false;
    SetQuadRows(quad, f.pressed0, f.pressed1);
    return true;
}

// startup.h -- what the game loads once its window is open, as one table of named steps, each
// with a flag saying it is done. Before the window, the shell starts decoding the title's own
// pictures on a helper thread; the title's first frame makes them into textures and shows;
// from the next frame on one step runs a frame (the image set a picture a frame); anything
// that leaves the title's main screen finishes them first; the first story start adds what
// the story screen needs. A step that is done never runs again.
#pragma once

#include <cstdint>

enum StartUpStepId : int {
    kStepTitlePictures,  // the title's five pictures, decoded while the window opened
    kStepSound,          // the sound device, the title music (started when on the title)
    kStepTitleSounds,    // the rest of the title's sounds
    kStepFonts,          // the seven fonts
    kStepImageSet,       // the system image set, a picture a frame, stopping at the first failure
    kStepStoryScreen,    // at the first story start: the story's quads and sounds
    kStartUpStepCount
};

struct StartUpStep {
    const char* name;
    bool (*run)();  // one go at the step; true once it is complete
    uint8_t done;
};
extern StartUpStep g_startUpSteps[kStartUpStepCount];

// The title's first frame: its own pictures now, the rest from the next frame on.
void BeginStartUp();
// One go at the first step not done, once a frame after the first (the story screen's step
// waits for the story).
void ContinueStartUp();
// Everything the title loads, at once (a screen is about to need it). Before the title began
// loading, Continue and Finish do nothing.
void FinishStartUp();
// Runs one step now unless it is done.
void RunStartUpStep(StartUpStepId id);

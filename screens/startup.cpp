// startup.cpp -- the table of start-up steps and the order they run in.
#include "screens/startup.h"

#include "audio/sound.h"
#include "common/game_state.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/quad.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"

namespace {

constexpr int kTitleMusic = 0;

bool s_begun;       // the title began loading: nothing runs before it
bool s_firstFrame;  // the frame BeginStartUp ran in: it shows the title and loads nothing more

bool MakeTitlePictures() {
    StartSystemImages();
    return true;
}

bool OpenSound() {
    // Opening a device takes up to a tenth of a second, more where there is none: never
    // before the first frame is shown.
    InitSound();
    LoadTitleMusic();
    if (g_frameNo == ModeTitle) StartMusic(kTitleMusic);
    return true;
}

bool LoadTitleSoundsStep() {
    LoadTitleSounds();
    return true;
}

bool CreateFontsStep() {
    CreateFonts();
    return true;
}

bool ImageSetStep() { return !ContinueSystemImages(); }

bool PrepareStoryScreen() {
    SetQuad(&ForePage().quad, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    SetQuad(&BackPage().quad, 0, 0, 0, 800, 600, 0, 0, 64, 64);
    SetQuad(&g_messageWindowQuad, 127, 20, 420, 780, 580, 0, 0, 64, 64);
    SetQuad(&g_clickIconQuad, 255, 0, 0, 32, 32, 0, 0, 64, 64);
    for (ChoiceRecord& c : ChoiceRecords) SetQuad(&c.highlight, 127, 0, 0, 10, 10, 0, 0, 64, 64);
    LoadStorySounds();
    return true;
}

}  // namespace

StartUpStep g_startUpSteps[kStartUpStepCount] = {
    {"title pictures", MakeTitlePictures, 0}, {"sound", OpenSound, 0},
    {"title sounds", LoadTitleSoundsStep, 0}, {"fonts", CreateFontsStep, 0},
    {"image set", ImageSetStep, 0},           {"story screen", PrepareStoryScreen, 0},
};

void RunStartUpStep(StartUpStepId id) {
    StartUpStep& s = g_startUpSteps[id];
    if (!s.done && s.run()) s.done = 1;
}

void BeginStartUp() {
    RunStartUpStep(kStepTitlePictures);
    s_begun = true;
    s_firstFrame = true;
}

void ContinueStartUp() {
    if (!s_begun) return;
    if (s_firstFrame) {
        s_firstFrame = false;
        return;
    }
    for (int i = 0; i < kStepStoryScreen; ++i) {
        if (g_startUpSteps[i].done) continue;
        RunStartUpStep(StartUpStepId(i));
        return;
    }
}

void FinishStartUp() {
    if (!s_begun) return;
    s_firstFrame = false;
    for (int i = 0; i < kStepStoryScreen; ++i) {
        while (!g_startUpSteps[i].done) RunStartUpStep(StartUpStepId(i));
    }
}

// The story screen: placements, the cross-fade and slide schedules, the click icon, and the
// order in which a story frame is drawn (read back from the recorded draw calls).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/input.h"
#include "audio/sound.h"
#include "app/compose.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "screens/startup.h"
#include "screens/story_start.h"
#include "script/layers.h"
#include "tests/script_fixture.h"
#include "platform/harness.h"

namespace {

// A story with the real pictures of the built game folder, no window.
class StoryScreen : public InBuiltGameFolder {
protected:
    void SetUp() override {
        PlatSetScripted(true);
        for (ImageEntry& e : CharacterTable) e = ImageEntry{};
        for (ImageEntry& e : BackgroundTable) e = ImageEntry{};
        CharacterTable[0].width = 400;  // as the start-up reads it
        CharacterTable[0].height = 600;
        ClearStoryState();
        g_startUpSteps[kStepStoryScreen].done = 0;
        StartStory();
        StartText("");
    }
    void TearDown() override {
        ReleaseScene();
    }
    void Run(const char* utf8Script, int steps) {
        StartText(Sjis(utf8Script));
        for (int i = 0; i < steps; ++i) ScriptFrame();
    }
};

TEST_F(StoryScreen, PosPlacesByThirdsOfTheRoomLeft) {
    const struct {
        const char* tag;
        float left;
    } cases[] = {{u8"[image 0 pos=center]", 200}, {u8"[image 0 pos=left]", 67}, {u8"[image 0 pos=right]", 333},
                 {u8"[image 0 left=10 top=20]", 10}, {u8"[image 0 pos=left left=5]", 5},
                 {u8"[image 0 pos=middle]", 0}};
    for (const auto& c : cases) {
        CharacterLayers[0] = CharacterLayer{};
        Run(c.tag, 1);
        EXPECT_EQ(CharacterLayers[0].visible, 1) << c.tag;
        EXPECT_FLOAT_EQ(CharacterLayers[0].quad.v[0].x, c.left - 0.5f) << c.tag;
        EXPECT_FLOAT_EQ(CharacterLayers[0].quad.v[2].x - CharacterLayers[0].quad.v[0].x, 400.0f) << c.tag;
    }
    CharacterLayers[0] = CharacterLayer{};
    Run(u8"[image 0 layer=base][image 1 layer base]", 2);  // '=' or a space read the same
    EXPECT_EQ(ForePage().imageNumber, 1);
    EXPECT_EQ(CharacterLayers[0].visible, 0);
}

TEST_F(StoryScreen, LoadingAPictureLeavesItsTableSizeAlone) {
    // Character 1 and background 2 were not sized at start: the same tag must place the
    // picture alike every time, and an unsized entry stays an empty quad.
    for (int round = 0; round < 2; ++round) {
        CharacterLayers[0] = CharacterLayer{};
        Run(u8"[image 1 pos=center][image 2 layer=base]", 2);
        EXPECT_FLOAT_EQ(CharacterLayers[0].quad.v[0].x, 400.0f - 0.5f) << round;
        EXPECT_FLOAT_EQ(CharacterLayers[0].quad.v[2].x - CharacterLayers[0].quad.v[0].x, 0.0f) << round;
        EXPECT_EQ(CharacterTable[1].width, 0u) << round;
        EXPECT_FLOAT_EQ(ForePage().quad.v[2].x - ForePage().quad.v[0].x, 0.0f) << round;
        EXPECT_EQ(BackgroundTable[2].width, 0u) << round;
    }
}

TEST_F(StoryScreen, NumbersOutsideTheTablesAreIgnored) {
    const int before = PlatMessageBoxCount();
    Run(u8"[image 13][image 99 layer=base][image 0 layer=10][image 0 layer=-1]", 4);
    for (const CharacterLayer& l : CharacterLayers) EXPECT_EQ(l.visible, 0);
    EXPECT_EQ(ForePage().imageNumber, 0);
    EXPECT_EQ(PlatMessageBoxCount(), before);
}

TEST_F(StoryScreen, CrossFadeSwapsOnTheSixtyFirstFrame) {
    Run(u8"[image 1 layer=base][image 2 layer=base page=back][trans time=1000]", 3);
    ASSERT_EQ(g_transitionActive, 1);
    ASSERT_EQ(ScriptWaiting, 1);
    // The tag's own frame stepped it once already.
    int frames = 1;
    while (g_transitionActive && frames < 100) {
        ScriptFrame();
        ++frames;
        if (frames == 30) {
            EXPECT_NEAR(int(ForePage().quad.v[0].diffuse >> 24), int(255 - 4.25 * 29), 1);
        }
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(ForePage().imageNumber, 2);
    EXPECT_EQ(BackPage().imageNumber, 1);
    EXPECT_EQ(ForePage().quad.v[0].diffuse >> 24, 255u);
    EXPECT_EQ(BackPage().quad.v[0].diffuse >> 24, 0u);
    EXPECT_EQ(ScriptWaiting, 0);
    // A time of 0 ends the fade in one frame.
    Run(u8"[trans time=0]", 1);
    EXPECT_EQ(g_transitionActive, 0);
}

TEST_F(StoryScreen, SlideCompletesByTheSignOfItsYStep) {
    Run(u8"[image 1 layer=base][move time=500 x=-40 y=0]", 2);
    // A negative x with y 0 completes at once, at its absolute end position.
    EXPECT_EQ(g_moveActive, 0);
    EXPECT_FLOAT_EQ(ForePage().quad.v[0].x, -40.5f);
    Run(u8"[image 1 layer=base][move time=1000 x=30 y=60]", 2);
    int frames = 1;
    while (g_moveActive && frames < 200) {
        ScriptFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_FLOAT_EQ(ForePage().quad.v[0].x, 29.5f);
    EXPECT_FLOAT_EQ(ForePage().quad.v[0].y, 59.5f);
    Run(u8"[move time=0 x=5 y=6]", 1);  // no time: lands at once
    EXPECT_EQ(g_moveActive, 0);
    EXPECT_FLOAT_EQ(ForePage().quad.v[0].y, 5.5f);
}

TEST_F(StoryScreen, ClickIconStandsAfterTheLastCharacter) {
    Run(u8"あいう\r\nえお[l]", 8);
    EXPECT_EQ(ScriptRunning, 0);
    EXPECT_EQ(g_clickIconX, 50 + 24 * 2);
    EXPECT_EQ(g_clickIconY, 472);
    EXPECT_FLOAT_EQ(g_clickIconQuad.v[0].x, 97.5f);
    EXPECT_FLOAT_EQ(g_clickIconQuad.v[2].y, 503.5f);
}

int IndexOf(PlatTexture* t, int from = 0) {
    for (int i = from; i < g_platFrame.drawCount; ++i)
        if (g_platFrame.draws[i].texture == t) return i;
    return -1;
}

TEST_F(StoryScreen, DrawOrderBackToFront) {
    StartSystemImages();
    while (ContinueSystemImages()) {
    }
    CreateFonts();
    Run(u8"[image 1 layer=base][image 0 layer=3][image 2 layer=1]ベナ[l]", 6);
    ChoiceRecords[2].active = ChoiceRecords[2].hovered = 1;
    ChoiceRecords[5].active = ChoiceRecords[5].hovered = 1;
    g_sysCursorVisible = 0;
    PlatBeginFrame(0xFFFFFFFFu);
    ComposeScreen();
    const int fore = IndexOf(BackgroundTable[1].texture);
    const int layer1 = IndexOf(CharacterTable[2].texture), layer3 = IndexOf(CharacterTable[0].texture);
    const int choice = IndexOf(ChoiceTex), window = IndexOf(TextWindowTex), icon = IndexOf(ClickTex);
    const int strip = IndexOf(MenuButtonTex[0]), lastButton = IndexOf(MenuButtonTex[5]);
    const int cursor = IndexOf(CursorTex);
    EXPECT_EQ(fore, 0);
    EXPECT_LT(fore, layer1);
    EXPECT_LT(layer1, layer3);  // layers in number order
    EXPECT_LT(layer3, choice);
    EXPECT_EQ(IndexOf(ChoiceTex, choice + 1), -1);  // one highlight only
    EXPECT_EQ(std::memcmp(&g_platFrame.draws[choice].vertices, &ChoiceRecords[2].highlight, sizeof(Quad)), 0);
    EXPECT_LT(choice, window);
    EXPECT_LT(window, icon);
    EXPECT_LT(icon, strip);
    EXPECT_LT(strip, lastButton);
    EXPECT_EQ(cursor, g_platFrame.drawCount - 1);
    // Text between the window and the icon: shadow first, then white.
    ASSERT_EQ(g_platFrame.textCount, 2);
    EXPECT_EQ(g_platFrame.texts[0].drawIndex, window + 1);
    EXPECT_EQ(g_platFrame.texts[0].argb, 0xFF000000u);
    EXPECT_EQ(g_platFrame.texts[0].rect.left, 52);
    EXPECT_EQ(g_platFrame.texts[1].argb, 0xFFFFFFFFu);
    // Hidden window: backgrounds, characters and the cursor only; the icon does not advance.
    MessageLayerVisible = 0;
    const int32_t iconFrame = WaitIconFrame;
    PlatBeginFrame(0xFFFFFFFFu);
    ComposeScreen();
    EXPECT_EQ(g_platFrame.drawCount, 5);
    EXPECT_EQ(g_platFrame.textCount, 0);
    EXPECT_EQ(WaitIconFrame, iconFrame);
    for (ChoiceRecord& c : ChoiceRecords) c = ChoiceRecord{};
    ReleaseFonts();
    ReleaseSystemImages();
}

TEST_F(StoryScreen, ClickIconAnimatesOnlyWhileWaiting) {
    ScriptRunning = 0;
    WaitIconFrame = 0;
    for (int i = 0; i < 54; ++i) ComposeScreen();
    EXPECT_EQ(WaitIconFrame, 54);
    EXPECT_NEAR(g_clickIconQuad.v[0].u, 10 * 5.818f / 64, 1e-5);
    ComposeScreen();
    EXPECT_EQ(WaitIconFrame, 0);
    ScriptRunning = 1;
    ComposeScreen();
    EXPECT_EQ(WaitIconFrame, 0);
}

// Each choice line has a mark in the window's margin, filled under the pointer; all the marks
// are one text (and its shadow) after the message, whatever the number of choices.
TEST_F(StoryScreen, ChoiceLinesAreMarkedInTheMargin) {
    Run(u8"どうする？\n[link target=*a]左[endlink]\n[link target=*b]右[endlink]\n[link target=*c]戻る[endlink][s]", 40);
    ASSERT_EQ(g_choiceCount, 3);
    ChoiceRecords[1].hovered = 1;
    PlatBeginFrame(0xFFFFFFFFu);
    ComposeScreen();
    ASSERT_EQ(g_platFrame.textCount, 4);
    const PlatTextCall& marks = g_platFrame.texts[3];
    const std::string m = Sjis(u8"◇"), f = Sjis(u8"◆");
    EXPECT_EQ(std::string(marks.bytes, size_t(marks.length)), "\n" + m + "\n" + f + "\n" + m + "\n\n");
    EXPECT_EQ(marks.rect.right, kMessageLeft);  // left of the text and of the highlight
    EXPECT_EQ(marks.rect.top, kMessageTop);     // a line of marks to a line of text
    EXPECT_EQ(g_platFrame.texts[2].argb, 0xFF000000u);
    // A choice made: no mark is left.
    ClearChoices();
    PlatBeginFrame(0xFFFFFFFFu);
    ComposeScreen();
    EXPECT_EQ(g_platFrame.textCount, 2);
}

}  // namespace

namespace {

int Played(int number) {
    int n = 0;
    for (int i = 0; i < g_soundEventCount && i < kMaxSoundEvents; ++i)
        n += g_soundEvents[i].kind == SoundPlayed && g_soundEvents[i].number == number;
    return n;
}

// One menu frame with the pointer at (x, y); `press` makes it a fresh left press.
void MenuAt(int x, int y, bool press) {
    g_input.pointerX = x;
    g_input.pointerY = y;
    PlaceCursor();
    g_input.leftDown = press;
    g_input.leftWasUp = press;
    ClearSoundEvents();
    MenuFrame();
}

TEST_F(StoryScreen, MenuButtonsHoverOnceAndAct) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(InitSound());
    LoadTitleSounds();
    LoadStorySounds();
    SetSizedQuad(&g_input.pointQuad, 0, 0, 1, 1, 0, 0, 64, 64);
    ScriptRunning = 0;
    MenuAt(400, 200, false);
    EXPECT_EQ(MenuHover, 0);
    MenuAt(760, 590, false);  // onto the hide button
    EXPECT_EQ(MenuHover, 1);
    EXPECT_EQ(Played(76), 1);
    EXPECT_NEAR(g_menuButtons[1].quad.v[0].v, 1.0f / 3.0f, 1e-5);  // hover state
    MenuAt(761, 590, false);
    EXPECT_EQ(Played(76), 0);  // staying on it is quiet
    MenuAt(761, 590, true);
    EXPECT_EQ(Played(77), 1);
    EXPECT_EQ(MessageLayerVisible, 0);
    MenuAt(761, 590, true);  // hidden: the menu does nothing
    EXPECT_EQ(MessageLayerVisible, 0);
    MessageLayerVisible = 1;
    // Sound off: only while the sound is on; the buttons' opacity follows.
    const uint8_t muted = g_soundMuted;
    MenuAt(500, 590, true);
    EXPECT_EQ(g_soundMuted, muted ? muted : 1);
    EXPECT_EQ(SVariables[2], 0);
    MenuAt(400, 200, false);
    EXPECT_EQ(g_menuButtons[4].quad.v[0].diffuse >> 24, 0u);
    EXPECT_EQ(g_menuButtons[5].quad.v[0].diffuse >> 24, 255u);
    MenuAt(500, 590, true);  // already muted: only the click
    EXPECT_EQ(Played(77), 1);
    EXPECT_EQ(g_soundMuted, 1);
    MenuAt(400, 590, true);  // sound on
    EXPECT_EQ(g_soundMuted, 0);
    EXPECT_EQ(SVariables[2], 1);
    // Load and save leave for their screens.
    MenuAt(700, 590, true);
    EXPECT_EQ(g_frameNo, ModeLoad);
    g_frameNo = ModeStory;
    MenuAt(600, 590, true);
    EXPECT_EQ(g_frameNo, ModeSave);
    ReleaseSounds();
    CloseSound();
}

}  // namespace

namespace {

// The fade drawn to pixels: each page is mixed as it looks alone, with no white veil between.
class CrossFadePixels : public StoryScreen {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("cross-fade test", 800, 600));
    }
    static void TearDownTestSuite() { PlatShutdown(); }
    // The story screen's backgrounds as the frame shows them now, at a few places.
    std::vector<uint32_t> Shown() {
        PlatSetRenderFrame(true);
        PlatBeginFrame(0xFFFFFFFFu);
        ComposeScreen();
        PlatEndFrame();
        std::vector<uint32_t> px;
        for (int y : {40, 200, 380})
            for (int x : {30, 400, 770}) px.push_back(PlatReadPixel(x, y));
        return px;
    }
    std::vector<uint32_t> Alone(const char* tag) {
        g_transitionActive = 0;
        ScriptWaiting = 0;
        Run(tag, 1);
        MessageLayerVisible = 0;
        return Shown();
    }
};

int Channel(uint32_t argb, int shift) { return int(argb >> shift & 0xFF); }

TEST_F(CrossFadePixels, MidFadeIsTheMixOfTheTwoPagesAndBackgroundZeroIsWhite) {
    const struct {
        const char* to;      // the back page
        bool toWhite;
    } cases[] = {{u8"[image 2 layer=base page=back]", false}, {u8"[image 0 layer=base page=back]", true}};
    if (!WhiteTex) WhiteTex = LoadPictureTexture(".\\CG\\white.tis");
    for (int n : {1, 2}) BackgroundTable[n].width = 800, BackgroundTable[n].height = 600;  // as start-up reads them
    for (const auto& c : cases) {
        const std::vector<uint32_t> from = Alone(u8"[image 1 layer=base]");
        const std::vector<uint32_t> to = c.toWhite ? std::vector<uint32_t>(from.size(), 0xFFFFFFFFu)
                                                   : Alone(u8"[image 2 layer=base]");
        g_transitionActive = 0;
        ScriptWaiting = 0;
        Run((std::string(u8"[image 1 layer=base]") + c.to + u8"[trans time=1000]").c_str(), 3);
        for (int i = 0; i < 29; ++i) ScriptFrame();
        MessageLayerVisible = 0;
        ASSERT_EQ(g_transitionActive, 1);
        const float a = float(BackPage().quad.v[0].diffuse >> 24) / 255.0f;  // the back page's share
        ASSERT_GT(a, 0.4f);
        ASSERT_LT(a, 0.6f);
        const std::vector<uint32_t> mid = Shown();
        ASSERT_NE(from[0], to[0]) << "the pictures are drawn";
        for (size_t i = 0; i < mid.size(); ++i) {
            for (int shift : {16, 8, 0}) {
                const float want = float(Channel(from[i], shift)) * (1 - a) + float(Channel(to[i], shift)) * a;
                EXPECT_NEAR(Channel(mid[i], shift), want, 3.0f) << c.to << " place " << i << " channel " << shift;
            }
        }
        while (g_transitionActive) ScriptFrame();
    }
}

}  // namespace

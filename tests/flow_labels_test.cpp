// Jumps, choices and save points: which label a search finds, what it records on the way,
// where a choice's highlight lies and which choice a point selects.
#include <string>

#include "app/input.h"
#include "audio/sound.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/story_start.h"
#include "script/labels.h"
#include "script/layers.h"
#include "script/save_point.h"
#include "tests/script_fixture.h"

namespace {

using std::string;

// A scenario as a new game holds it: the text and its untouched copy.
void StartScenario(const char* utf8) {
    // The scenario is converted to Shift-JIS, the encoding the script reader works on.
    const string sjis = Sjis(utf8);
    StartText(sjis);
    // The whole copy is zeroed first, so no text from an earlier test stays past this scenario's
    // end.
    std::memset(ScenarioCopy, 0, kScenarioTextSize);
    std::memcpy(ScenarioCopy, sjis.data(), sjis.size());
    ClearChoices();
    ClearStoryState();
    // Clearing the label means any label a test finds was recorded by its own script.
    std::memset(SavePointLabel, 0, sizeof SavePointLabel);
}

// Runs frames of the script until it waits or n frames have passed.
void Frames(int n) {
    // Stops early once the script halts or waits, so n is only an upper bound.
    for (int i = 0; i < n && ScriptRunning && !ScriptWaiting; ++i) StepScript();
}

int BoxesShown() { return PlatMessageBoxCount(); }

class FlowLabels : public ScriptTest {
protected:
    // Scripted mode is set before the base setup runs.
    void SetUp() override {
        PlatSetScripted(true);
        ScriptTest::SetUp();
    }
};

TEST_F(FlowLabels, JumpSkipsLinkTargetsTakesTheFirstLabelAndRecordsTitledLabelsOnTheWay) {
    StartScenario(u8"[jump 0 target=\"*c\"]\r\n"
                  u8"[link target=*c]はい[endlink]\r\n"
                  u8"*a|あ\r\n"
                  u8"*c\r\nいちばん[l]\r\n"
                  u8"*c\r\nにばん[l]\r\n"
                  u8"*z|お\r\n");
    // The test below finds this value at index 1 of SavePoint.e3to8, so that entry holds
    // EVariables[4].
    EVariables[4] = 7;
    Frames(1);
    // The page starts at the first *c, not the second, and the link's own target did not count as
    // a label.
    EXPECT_EQ(Page().substr(0, Sjis(u8"いちばん").size()), Sjis(u8"いちばん"));
    // *a was passed on the way; *z lies after the target and records nothing.
    EXPECT_STREQ(SavePointLabel, "a");
    EXPECT_EQ(SavePoint.e3to8[1], 7);
}

TEST_F(FlowLabels, JumpToATitledLabelRecordsItAndStartsAtItsTitle) {
    StartScenario(u8"[jump 0 target=\"*b\"]\r\n*a|あ\r\n*b|タイトル\r\nう[l]\r\n");
    ForePage().imageNumber = 4;
    Frames(1);
    EXPECT_STREQ(SavePointLabel, "b");
    // The picture number recorded at the label is the front page's image number.
    EXPECT_EQ(SavePoint.pictureNumber, 4);
    EXPECT_EQ(Page().substr(0, Sjis(u8"タイトル").size()), Sjis(u8"タイトル"));
}

TEST_F(FlowLabels, JumpRestoresTextAFragmentWroteOver) {
    StartScenario(u8"*top\r\nあ[l]\r\n*goal\r\nもとのぶん[l]\r\n");
    // A fragment overwrites the label it then jumps to.
    RunScriptFragment(Sjis(u8"[jump 0 target=\"*goal\"]").c_str());
    g_frameNo = ModeStory;
    Frames(1);
    EXPECT_EQ(Page().substr(0, Sjis(u8"もとのぶん").size()), Sjis(u8"もとのぶん"));
}

TEST_F(FlowLabels, MissingTargetsStopTheScriptWithAMessageNamingTheLabel) {
    struct Case {
        const char* script;
        bool viaChoice;
    } cases[] = {{u8"[jump 0 target=\"*nowhere\"]あいう\r\n*here\r\n", false},
                 {u8"[link target=*nowhere]はい[endlink]\r\n[s]\r\n*nowhere2\r\n", true}};
    for (const Case& c : cases) {
        StartScenario(c.script);
        const int before = BoxesShown();
        Frames(20);
        if (c.viaChoice) {
            ASSERT_EQ(ChoicesPresent, 1);
            // The point 60,450 lies inside the first choice's highlight, which spans 50 to 98
            // across and 440 to 472 down.
            SetQuadRect(&g_input.pointQuad.quad, 60, 450, 60, 450);
            g_input.leftDown = g_input.leftWasUp = 1;
            ChoiceFrame();
        }
        ASSERT_EQ(BoxesShown(), before + 1) << c.script;
        EXPECT_NE(string(PlatMessageBoxAt(before)).find("*nowhere"), string::npos) << PlatMessageBoxAt(before);
        EXPECT_EQ(ScriptWaiting, 1) << c.script;
        EXPECT_EQ(ScriptRunning, 0) << c.script;
        EXPECT_EQ(ChoicesPresent, 0) << c.script;
        // The script stays held, and the tag's text never shows.
        ScriptRunning = 1;
        ScriptFrame();
        EXPECT_EQ(Shown().find('['), string::npos) << c.script;
    }
}

TEST_F(FlowLabels, HeldAtAMissingLabelAClickDoesNotResumeAndTheMenuStillWorks) {
    StartScenario(u8"[jump 0 target=\"*nowhere\"]\r\nあ[l]\r\n");
    CreateMouse();
    std::memset(&g_input, 0, sizeof g_input);
    PlaceMenuButtons(255, 0);
    const uint8_t keys[256] = {};
    auto frame = [&](bool left, int x, int y) {
        PlatSetScriptedInput(x, y, left, false, keys);
        RunFrame();
    };
    frame(false, 400, 300);
    ASSERT_EQ(ScriptWaiting, 1);
    // A press and release over the text, then one more frame for the result.
    for (bool left : {true, false, false}) frame(left, 400, 300);
    EXPECT_EQ(ScriptRunning, 0) << "a click set the held script running";
    // The strip's load button is the way out.
    for (bool left : {false, true, false}) frame(left, 700, 590);
    EXPECT_EQ(g_frameNo, ModeLoad);
}

TEST_F(FlowLabels, TheLoadSearchReadsNamesByCharacterAndSkipsTheTitle) {
    StartScenario(u8"");
    // A two-byte character whose second byte is '|' (0x7C) stays in the name.
    const string text = string("*a\x83|b|t\r\n") + Sjis(u8"あ") + "\r\n";
    std::memset(ScenarioText, 0, 64);
    std::memcpy(ScenarioText, text.data(), text.size());
    const uint8_t* found = FindSavedLabel(ScenarioText, "a\x83|b");
    ASSERT_NE(found, nullptr);
    // The search returns the line after the label line, with the title skipped.
    EXPECT_EQ(string(reinterpret_cast<const char*>(found)), Sjis(u8"あ") + "\r\n");
    // A name that is only a prefix of the stored one does not match.
    EXPECT_EQ(FindSavedLabel(ScenarioText, "a\x83"), nullptr);
    EXPECT_EQ(FindJumpLabel("missing"), nullptr);
    EXPECT_EQ(FindChoiceLabel("missing"), nullptr);
}

// Two choices on consecutive lines: their rectangles touch on one edge.
class FlowChoices : public FlowLabels {
protected:
    void SetUp() override {
        FlowLabels::SetUp();
        StartScenario(u8"[link target=*yes]はい[endlink]\r\n"
                      u8"[link target=*no]いいえです[endlink][l]\r\n[s]\r\n"
                      u8"*yes\r\nはいのみち[l]\r\n*no\r\nいいえのみち[l]\r\n");
        Frames(40);
    }
    // The choice the point selects on a click, or -1.
    int Select(float x, float y, bool click) {
        // The point quad is collapsed to a single point.
        SetQuadRect(&g_input.pointQuad.quad, x, y, x, y);
        g_input.leftDown = click;
        g_input.leftWasUp = 1;
        int hovered = -1;
        ChoiceFrame();
        // Scans from the last choice down, so when a point touches two choices the lower index
        // wins.
        for (int i = kChoiceCount - 1; i >= 0; --i)
            if (ChoiceRecords[i].hovered) hovered = i;
        return hovered;
    }
};

TEST_F(FlowChoices, HighlightsSpanFromTheTextEdgeToTheEndOfEachChoice) {
    ASSERT_EQ(ScriptWaiting, 1);
    ASSERT_EQ(g_choiceCount, 2);
    const struct {
        float left, top, right, bottom;
    } want[] = {{50, 440, 50 + 24 * 2, 472}, {50, 472, 50 + 24 * 5, 504}};
    for (int i = 0; i < 2; ++i) {
        const Quad& q = ChoiceRecords[i].highlight;
        // v[0] is the top-left corner and v[2] the bottom-right, both stored half a pixel in, so
        // 0.5 is added back.
        EXPECT_FLOAT_EQ(q.v[0].x + 0.5f, want[i].left) << i;
        EXPECT_FLOAT_EQ(q.v[0].y + 0.5f, want[i].top) << i;
        EXPECT_FLOAT_EQ(q.v[2].x + 0.5f, want[i].right) << i;
        EXPECT_FLOAT_EQ(q.v[2].y + 0.5f, want[i].bottom) << i;
        EXPECT_STREQ(ChoiceRecords[i].target, i == 0 ? "yes" : "no");
    }
    // [l] inside the block did not stop the script.
    EXPECT_EQ(ScriptRunning, 1);
}

TEST_F(FlowChoices, APointSelectsTheEarlierOfTouchingChoicesAndNothingBesideTheText) {
    const struct {
        float x, y;
        int hovered;
    } cases[] = {{60, 450, 0}, {60, 472, 0}, {60, 473, 1}, {97, 460, 0}, {110, 460, -1}, {160, 490, 1},
                 {171, 490, -1}, {60, 505, -1}, {49, 450, -1}};
    for (const auto& c : cases) EXPECT_EQ(Select(c.x, c.y, false), c.hovered) << c.x << "," << c.y;
    EXPECT_EQ(ChoicesPresent, 1);
}

TEST_F(FlowChoices, AClickContinuesAtTheChosenLabelAndDropsTheBlock) {
    // The click at 60,490 falls inside the second choice, so the script continues at *no.
    Select(60, 490, true);
    EXPECT_EQ(ChoicesPresent, 0);
    EXPECT_EQ(ScriptWaiting, 0);
    EXPECT_EQ(LinkMode, 0);
    EXPECT_EQ(g_choiceCount, 0);
    for (const ChoiceRecord& c : ChoiceRecords) EXPECT_EQ(c.active | c.hovered, 0);
    Frames(40);
    EXPECT_EQ(Shown(), Sjis(u8"いいえのみち"));
}

TEST_F(FlowLabels, ABlockKeepsTenChoicesAndMeasuresOnlyWhatShows) {
    string script;
    // Twelve links are written but the block keeps only ten.
    for (int i = 0; i < 12; ++i) script += u8"[link target=*t]あ[endlink]\r\n";
    script += u8"[s]\r\n";
    StartScenario(script.c_str());
    Frames(200);
    EXPECT_EQ(g_choiceCount, 10);
    // Single-byte letters are dropped from the page and take no room.
    StartScenario(u8"[link target=*t]ab　c[endlink]\r\n[s]\r\n");
    Frames(20);
    // The letters a, b and c are dropped, and only the full-width space counts, so the highlight
    // ends at 50 + 24 = 74.
    EXPECT_FLOAT_EQ(ChoiceRecords[0].highlight.v[2].x + 0.5f, 50 + 24 * 1);
}

TEST_F(FlowLabels, SaveDateReplacesThePictureUntilTheNextTitledLabel) {
    StartScenario(u8"[savedate thumb=9]あ[l]\r\n*t|い\r\nう[l]\r\n");
    ForePage().imageNumber = 3;
    Frames(2);
    // thumb=9 replaces the front page's picture 3 in the save point.
    EXPECT_EQ(SavePoint.pictureNumber, 9);
    Steps(6);
    EXPECT_STREQ(SavePointLabel, "t");
    // At the titled label *t, the picture goes back to the front page's image 3.
    EXPECT_EQ(SavePoint.pictureNumber, 3);
}

TEST_F(FlowLabels, RecordSavePointPacksVisibleLayersAndTruncatesPositions) {
    ClearStoryState();
    SetQuad(&CharacterLayers[1].quad, 255, 100, 40, 300, 640, 0, 0, 64, 64);
    CharacterLayers[1].visible = 1;
    CharacterLayers[1].imageNumber = 2;
    // Layer 4 sits at 12.75, -3.5; truncation toward zero gives 12 and -3, not -4.
    SetQuad(&CharacterLayers[4].quad, 255, 12.75f, -3.5f, 100, 100, 0, 0, 64, 64);
    CharacterLayers[4].visible = 1;
    CharacterLayers[4].imageNumber = 5;
    g_bgmNo = 1;
    SVariables[1] = 6;
    RecordSavePoint();
    // Only the two visible layers are packed, in layer order, into the first entries.
    EXPECT_EQ(SavePoint.layerCount, 2);
    EXPECT_EQ(SavePoint.layerImages[0], 2);
    EXPECT_EQ(SavePoint.layerX[0], 100);
    EXPECT_EQ(SavePoint.layerY[0], 40);
    EXPECT_EQ(SavePoint.layerImages[1], 5);
    EXPECT_EQ(SavePoint.layerX[1], 12);
    EXPECT_EQ(SavePoint.layerY[1], -3);
    EXPECT_EQ(SavePoint.musicNumber, 1);
    EXPECT_EQ(SavePoint.s1, 6);
    // The music number is set back to -1 so that later tests do not inherit track 1.
    g_bgmNo = -1;
}

}  // namespace

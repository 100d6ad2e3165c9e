// The extras: the gallery's record file, pictures averaged down for its thumbnails, the
// title's medallion where it overlaps the other buttons, and the extras screen itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/images.h"
#include "gfx/quad.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/extras.h"
#include "screens/title.h"
#include "script/gallery.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/variables.h"
#include "tests/test_support.h"

namespace {

using std::string;

string FileText(const char* name) {
    const std::vector<uint8_t> bytes = ReadTestFile(name);
    return string(bytes.begin(), bytes.end());
}

class GalleryFile : public InTempGameFolder {
protected:
    void SetUp() override { ReadGalleryRecord(); }
};

TEST_F(GalleryFile, OnlyAWholeRecordIsRead) {
    GalleryRecord r{};
    r.seen[1] = r.seen[14] = r.seen[48] = 1;
    char text[512];
    const int n = FormatGalleryText(r, text, sizeof text);
    ASSERT_GT(n, 0);
    EXPECT_EQ(string(text, size_t(n)), "quellmark gallery 1\nseen 3: 1 14 48\n");
    GalleryRecord back{};
    ASSERT_TRUE(ParseGalleryText(text, n, &back));
    EXPECT_EQ(std::memcmp(back.seen, r.seen, sizeof r.seen), 0);
    const char* const refused[] = {
        "quellmark gallery 1\nseen 3: 1 14 4",      // cut short
        "quellmark gallery 1\nseen 3: 1 14\n",      // fewer than it says
        "quellmark gallery 1\nseen 2: 1 14 48\n",   // more than it says
        "quellmark gallery 1\nseen 2: 14 1\n",      // out of order
        "quellmark gallery 1\nseen 2: 1 1\n",       // twice
        "quellmark gallery 1\nseen 1: 50\n",        // past the table
        "quellmark gallery 1\nseen 1: 0\n",         // no picture
        "quellmark gallery 2\nseen 1: 3\n",         // another version
        "quellmark gallery 1\nseen -1:\n",
        "quellmark gallery 1\nseen 1: 3\nmore\n",
        "\x89PNG\r\n\x1a\n",                        // something else altogether
        "",
    };
    for (const char* t : refused) EXPECT_FALSE(ParseGalleryText(t, int(std::strlen(t)), &back)) << t;
    EXPECT_TRUE(ParseGalleryText("quellmark gallery 1\nseen 0:\n", 28, &back));
}

TEST_F(GalleryFile, WrittenWhenAPictureIsFirstSeenAndReadNextRun) {
    EXPECT_NE(access(kGalleryFileName, F_OK), 0) << "nothing seen, nothing written";
    NoteBackgroundSeen(3);
    NoteBackgroundSeen(0);   // no picture
    NoteBackgroundSeen(50);  // outside the table
    EXPECT_EQ(FileText(kGalleryFileName), "quellmark gallery 1\nseen 1: 3\n");
    // Seen again: the file is not written again (a file put in its place stays).
    WriteTestFile(kGalleryFileName, {'x'});
    NoteBackgroundSeen(3);
    EXPECT_EQ(FileText(kGalleryFileName), "x");
    // A damaged file reads as nothing seen; the next picture writes the record afresh.
    ReadGalleryRecord();
    EXPECT_EQ(g_gallery.seen[3], 0);
    NoteBackgroundSeen(48);
    NoteBackgroundSeen(7);
    EXPECT_EQ(FileText(kGalleryFileName), "quellmark gallery 1\nseen 2: 7 48\n");
    g_gallery = GalleryRecord{};
    ReadGalleryRecord();
    EXPECT_EQ(g_gallery.seen[7], 1);
    EXPECT_EQ(g_gallery.seen[48], 1);
    // The title's erase forgets them all, on disk too.
    ASSERT_TRUE(ClearGalleryRecord());
    EXPECT_EQ(g_gallery.seen[7], 0);
    EXPECT_EQ(FileText(kGalleryFileName), "quellmark gallery 1\nseen 0:\n");
}

TEST_F(GalleryFile, AFileThatCannotBeReadIsNeverReplaced) {
    ASSERT_EQ(mkdir(kGalleryFileName, 0700), 0);
    ReadGalleryRecord();
    EXPECT_EQ(g_gallery.fileLocked, 1);
    NoteBackgroundSeen(5);
    EXPECT_EQ(g_gallery.seen[5], 1);  // the run still remembers it
    EXPECT_FALSE(ClearGalleryRecord());
    struct stat st{};
    ASSERT_EQ(stat(kGalleryFileName, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    g_gallery = GalleryRecord{};
}

// Thumbnails: each pixel the average of the pixels it covers, read back off the screen.
class Shrink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("shrink test", 800, 600));
    }
    static void TearDownTestSuite() { PlatShutdown(); }
    void SetUp() override {
        PlatSetScripted(true);
        PlatSetRenderFrame(true);
    }
    // The picture shrunk to w x h and drawn at whole pixels at (10, 10).
    static void DrawShrunk(const std::vector<uint8_t>& bmp, int w, int h) {
        PlatTexture* t = PlatTextureFromPicture(PlatShrinkPicture(PlatDecodePicture(bmp.data(), bmp.size()), w, h));
        ASSERT_NE(t, nullptr);
        int tw = 0, th = 0;
        PlatTextureSize(t, &tw, &th);
        EXPECT_EQ(tw, w);
        EXPECT_EQ(th, h);
        Quad q;
        SetQuad(&q, 255, 10, 10, float(10 + w), float(10 + h), 0, 0, 64, 64);
        PlatBeginFrame(0xFFFFFFFFu);
        DrawQuad(t, &q);
        PlatEndFrame();
        PlatReleaseTexture(t);
    }
};

TEST_F(Shrink, EachPixelIsTheAverageOfWhatItCovers) {
    // 6 x 2: a black and white checker on the left, red on the right, a cell of 3 x 2 each.
    const uint32_t k = 0xFF000000u, w = 0xFFFFFFFFu, r = 0xFFFF0000u;
    DrawShrunk(MakeBmp(6, 2, {k, w, k, r, r, r, w, k, w, r, r, r}), 2, 1);
    EXPECT_EQ(PlatReadPixel(10, 10), 0xFF808080u);
    EXPECT_EQ(PlatReadPixel(11, 10), r);
    EXPECT_EQ(PlatReadPixel(12, 10), 0xFFFFFFFFu);  // nothing past its size
    // Enlarged, each pixel copies the one it lies on.
    DrawShrunk(MakeBmp(2, 1, {k, r}), 4, 1);
    EXPECT_EQ(PlatReadPixel(11, 10), k);
    EXPECT_EQ(PlatReadPixel(12, 10), r);
    // A mostly transparent picture (kept cropped): its clear part averages in as clear.
    std::vector<uint32_t> sparse(16 * 16, 0x00000000u);
    sparse[0] = k;
    DrawShrunk(MakeBmp(16, 16, sparse), 2, 2);
    EXPECT_EQ(PlatReadPixel(10, 10), 0xFFFBFBFBu);  // 1/64 black over the white screen
    EXPECT_EQ(PlatReadPixel(11, 11), 0xFFFFFFFFu);
    // Nothing to shrink, or no size to shrink to: no picture.
    EXPECT_EQ(PlatShrinkPicture(nullptr, 2, 2), nullptr);
    const std::vector<uint8_t> bmp = MakeBmp(2, 2, {k, k, k, k});
    EXPECT_EQ(PlatShrinkPicture(PlatDecodePicture(bmp.data(), bmp.size()), 0, 2), nullptr);
}

// The title and the extras, frame by frame with scripted input, in the built game folder.
class ExtrasFrames : public InBuiltGameFolder {
protected:
    void SetUp() override {
        PlatSetScripted(true);
        CreateKeyboard();
        CreateMouse();
        std::memset(keys_, 0, sizeof keys_);
        std::memset(&g_input, 0, sizeof g_input);
        MessageLayerVisible = 1;
        g_gallery = GalleryRecord{};
        EnterTitleWith(1);
        // The gallery's cells follow the sizes the start-up read, whatever ran before.
        for (int n = 1; n < kBackgroundCount; ++n) {
            char path[256];
            BackgroundPath(n, path);
            BackgroundTable[n] = ImageEntry{};
            ReadPictureInfo(path, &BackgroundTable[n]);
        }
    }
    void TearDown() override {
        ReleaseExtrasImages();
        ReleaseScene();
        g_gallery = GalleryRecord{};
        g_frameNo = ModeTitleInit;
    }
    void Frame(bool left = false, int x = 400, int y = 300) {
        PlatSetScriptedInput(x, y, left, false, keys_);
        RunFrame();
    }
    // The pointer rests there a frame, then the button goes down and up; the title and the
    // extras act on the pointer as the frame before left it, so one frame more shows the result.
    void Click(int x, int y) {
        Frame(false, x, y);
        Frame(true, x, y);
        Frame(false, x, y);
        Frame(false, x, y);
    }
    // A fresh title with the first ending's mark as given.
    void EnterTitleWith(int32_t firstEnding) {
        g_frameNo = ModeTitleInit;
        Frame();
        EVariables[kVarEndingFirst] = firstEnding;
        Frame();
    }
    uint8_t keys_[256];
};

TEST_F(ExtrasFrames, APressWhereTitleButtonsOverlapDoesOneThing) {
    enum Outcome { NewGame, LoadList, Extras, Nothing };
    const struct {
        bool medallion;
        int x, y;
        Outcome outcome;
    } cases[] = {
        {true, 412, 532, Extras},     // the medallion's middle
        {true, 430, 545, Extras},     // on the medallion, over つづきから
        {true, 395, 545, Extras},     // on the medallion, over はじめから
        {true, 300, 530, NewGame},    // in the medallion's rectangle, off its disc
        {true, 520, 530, LoadList},
        {true, 408, 580, LoadList},   // the two buttons' shared edge: the one drawn later
        {true, 407, 580, NewGame},
        {true, 412, 505, Extras},     // above the two buttons, still the medallion
        {true, 300, 505, Nothing},
        {false, 412, 532, LoadList},  // hidden: the medallion takes nothing
        {false, 412, 505, Nothing},
        {false, 408, 580, LoadList},
    };
    for (const auto& c : cases) {
        EnterTitleWith(c.medallion ? 1 : 0);
        Click(c.x, c.y);
        Outcome got = Nothing;
        if (g_frameNo == ModeStoryInit || g_frameNo == ModeStory) got = NewGame;
        else if (g_frameNo == ModeExtras) got = Extras;
        else if (TitleState == TitleLoadList) got = LoadList;
        EXPECT_EQ(got, c.outcome) << c.x << "," << c.y << (c.medallion ? " shown" : " hidden");
        if (got == Extras) EXPECT_EQ(TitleState, TitleMain);
        if (got == NewGame) EXPECT_EQ(TitleState, TitleMain);
    }
}

// The texts the last frame drew, as code page 932 bytes.
std::vector<string> TextsDrawn() {
    std::vector<string> texts;
    for (int i = 0; i < g_platFrame.textCount && i < kMaxRecordedTexts; ++i)
        texts.emplace_back(g_platFrame.texts[i].bytes, size_t(g_platFrame.texts[i].length));
    return texts;
}

int Drawn(PlatTexture* t) {
    int n = 0;
    for (int i = 0; i < g_platFrame.drawCount && i < kMaxRecordedDraws; ++i) n += t && g_platFrame.draws[i].texture == t;
    return n;
}

TEST_F(ExtrasFrames, EndingsGalleryAndFullView) {
    EVariables[kVarEndingFirst + 2] = 1;  // the third ending, not the second
    g_gallery.seen[3] = g_gallery.seen[48] = 1;
    Click(412, 532);
    ASSERT_EQ(g_frameNo, ModeExtras);
    ASSERT_NE(ExtrasScreenTex, nullptr);
    EXPECT_EQ(TextsDrawn(), (std::vector<string>{kTextEndingNames[0], kTextEndingUnknown, kTextEndingNames[2]}));
    // Every background of the game has its cell in number order; the last niche is bare.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(g_extras.cells[i].picture, i + 1) << i;
    EXPECT_EQ(g_extras.cells[18].picture, 48);
    EXPECT_EQ(g_extras.cells[19].picture, 0);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Drawn(ExtrasLockedTex), 17);
    EXPECT_EQ(Drawn(ExtrasFrameTex), 2);
    ASSERT_NE(ThumbnailTable[3], nullptr);
    ASSERT_NE(ThumbnailTable[48], nullptr);
    EXPECT_EQ(ThumbnailTable[1], nullptr);
    int w = 0, h = 0;
    PlatTextureSize(ThumbnailTable[3], &w, &h);
    EXPECT_EQ(w * 1000 + h, kThumbnailWidth * 1000 + kThumbnailHeight);
    // A locked cell does not open; a seen one opens full size over everything.
    Click(380, 172);
    EXPECT_EQ(g_extras.viewing, 0);
    Click(596, 172);
    ASSERT_EQ(g_extras.viewing, 3);
    EXPECT_EQ(g_platFrame.draws[g_platFrame.drawCount - 2].texture, BackgroundTable[3].texture);
    // A click on the back button's place only closes the picture.
    Click(636, 64);
    EXPECT_EQ(g_extras.viewing, 0);
    EXPECT_EQ(g_frameNo, ModeExtras);
    EXPECT_EQ(BackgroundTable[3].texture, nullptr);
    // Back: the title, the screen's pictures gone.
    Click(636, 64);
    EXPECT_EQ(g_frameNo, ModeTitle);
    EXPECT_EQ(TitleState, TitleMain);
    EXPECT_EQ(ExtrasScreenTex, nullptr);
    EXPECT_EQ(ThumbnailTable[3], nullptr);
    // F1 leaves as well, also from the full view.
    Click(412, 532);
    Click(596, 172);
    ASSERT_EQ(g_extras.viewing, 3);
    keys_[kKeyF1] = 0x80;
    Frame();
    keys_[kKeyF1] = 0;
    EXPECT_EQ(g_frameNo, ModeTitle);
    EXPECT_EQ(BackgroundTable[3].texture, nullptr);
}

}  // namespace

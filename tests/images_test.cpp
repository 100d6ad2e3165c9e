// The image set: loading order and its stop at the first failure, the tables, releases.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <dirent.h>
#include <string>

#include "gfx/images.h"
#include "script/layers.h"
#include "tests/test_support.h"
#include "platform/harness.h"

namespace {

// Fills the test's CG folder with links to the built pictures, less the ones named.
void LinkPicturesWithout(const std::vector<std::string>& missing) {
    // The path is relative to the built game, while the links go into "CG/" relative to the
    // current directory.
    const std::string cg = std::string(QM_GAME_DIR) + "/CG";
    DIR* d = opendir(cg.c_str());
    // If the folder cannot be opened, d is null, the loop ends at once and nothing is linked.
    while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string name = e->d_name;
        // This skips "." and "..", along with any other name that starts with a dot.
        if (name[0] == '.') continue;
        bool skip = false;
        // Names are compared whole, so {"cursor.tis"} leaves out only that exact file.
        for (const std::string& m : missing) skip = skip || name == m;
        // ADD_FAILURE does not stop the loop, so the other pictures are still linked after a
        // failed symlink.
        if (!skip && symlink((cg + "/" + name).c_str(), ("CG/" + name).c_str()) != 0) ADD_FAILURE();
    }
    if (d) closedir(d);
}

class ImageSet : public InTempGameFolder {
protected:
    void SetUp() override {
        PlatSetScripted(true);
        // Resets the slots and both tables, so sizes or textures from an earlier test cannot
        // satisfy these checks.
        ReleaseSystemImages();
        for (ImageEntry& e : BackgroundTable) e = ImageEntry{};
        for (ImageEntry& e : CharacterTable) e = ImageEntry{};
    }
    void TearDown() override {
        ReleaseSystemImages();
        ReleaseScene();
    }
};

TEST_F(ImageSet, LoadsEverySlotAndReadsTheTables) {
    LinkPicturesWithout({});
    const int before = PlatMessageBoxCount();
    StartSystemImages();
    // Each call does one step of the load; the set is complete only once it returns false.
    while (ContinueSystemImages()) {
    }
    EXPECT_EQ(PlatMessageBoxCount(), before);
    for (PlatTexture* t : {TitleTex[0], TitleTex[1], StartButtonTex[2], LoadScreenTex, SaveScreenTex, ReturnButtonTex,
                           SlotFrameTex, LoadingTex[3], MenuButtonTex[5], WhiteTex, BlackTex, TextWindowTex, CursorTex,
                           ClickTex, ChoiceTex})
        EXPECT_NE(t, nullptr);
    EXPECT_EQ(BackgroundTable[0].width, 800u);
    EXPECT_EQ(BackgroundTable[0].height, 600u);
    // Slot 0 gets a size of 800 by 600 even though it has no picture to read.
    EXPECT_EQ(BackgroundTable[0].texture, nullptr);
    for (int i = 1; i < kBackgroundCount; ++i) {
        const bool read = i <= 18 || i == 48;  // every picture the folder has, whatever its number
        EXPECT_EQ(BackgroundTable[i].width, read ? 800u : 0u) << i;
        EXPECT_EQ(BackgroundTable[i].texture, nullptr) << "sizes only, no texture: " << i;
    }
    // Only characters 0 to 8 have a height of 600; every later entry stays at zero.
    for (int i = 0; i < kCharacterCount; ++i) EXPECT_EQ(CharacterTable[i].height, i <= 8 ? 600u : 0u) << i;
}

TEST_F(ImageSet, AMissingPictureIsNamedOnceAndTheRestStayEmpty) {
    LinkPicturesWithout({"cursor.tis"});
    const int before = PlatMessageBoxCount();
    StartSystemImages();
    while (ContinueSystemImages()) {
    }
    // The set stops at the first picture that fails, so exactly one box appears for the whole run.
    ASSERT_EQ(PlatMessageBoxCount(), before + 1);
    EXPECT_STREQ(PlatMessageBoxAt(before), u8"読み込み失敗\t.\\CG\\cursor.tis");
    // The text window loads before the cursor, so it is kept, while the cursor and the slots after
    // it stay null.
    EXPECT_NE(TextWindowTex, nullptr);
    EXPECT_EQ(CursorTex, nullptr);
    EXPECT_EQ(ClickTex, nullptr);
    EXPECT_EQ(ChoiceTex, nullptr);
    ReleaseSystemImages();
    ReleaseSystemImages();  // twice is harmless
    EXPECT_EQ(TitleTex[0], nullptr);
}

TEST_F(ImageSet, SceneReleaseKeepsTheCurrentBackground) {
    LinkPicturesWithout({});
    // Background numbers 3, 5 and 7 get textures, which the scene release then has to sort out.
    for (int n : {3, 5, 7}) ASSERT_TRUE(EnsureBackground(n));
    ASSERT_TRUE(EnsureCharacter(1));
    ForePage().imageNumber = 5;
    // A background number passed to ReleaseScene survives it; every other background and each
    // character is freed.
    ReleaseScene(ForePage().imageNumber);
    for (int i = 0; i < kBackgroundCount; ++i) EXPECT_EQ(BackgroundTable[i].texture != nullptr, i == 5) << i;
    EXPECT_EQ(CharacterTable[1].texture, nullptr);
    // Without an argument, nothing is kept, not even the background that was spared before.
    ReleaseScene();
    EXPECT_EQ(BackgroundTable[5].texture, nullptr);
}

}  // namespace

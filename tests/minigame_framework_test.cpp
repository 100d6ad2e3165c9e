// The escape scenes' shared parts: the random generator and loading a picture set.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gfx/images.h"
#include "gfx/tis.h"
#include "minigames/minigame.h"
#include "script/layers.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

TEST(MiniGameRandom, KnownSeedsGiveKnownDraws) {
    struct Case {
        uint32_t seed;
        uint32_t draws[4];
    };
    // Worked out by hand from seed * 48828125 + 1 modulo 2^32.
    const Case cases[] = {
        {0u, {0x00000001u, 0x02e90edeu, 0x860ff9a7u, 0x2270a72cu}},
        {10000u, {0xafd498d1u, 0x231c5a6eu, 0x068a14f7u, 0x35289b3cu}},
        {0xFFFFFFFFu, {0xfd16f124u, 0x7fc22415u, 0xe9af4c22u, 0xe170955bu}},
    };
    for (const Case& c : cases) {
        // Each draw returns the new seed itself; for example, seed 0 gives 0 × 48828125 + 1 = 1.
        g_randomSeed = c.seed;
        // Seed 0xFFFFFFFF acts as -1, so the first draw is 2^32 - 48828125 + 1 = 0xFD16F124.
        for (uint32_t expected : c.draws) EXPECT_EQ(NextRandom(), expected) << "seed " << c.seed;
        // After four draws the stored seed equals the last value returned.
        EXPECT_EQ(g_randomSeed, c.draws[3]);
    }
}

// A folder holding the key-ring pictures but the second, entered for the test.
class MiniGamePictures : public InTempGameFolder {
protected:
    void SetUp() override { PlatSetScripted(true); }
    // Releasing here keeps one test's textures from being counted in the next test.
    void TearDown() override { ReleaseMiniGame2Images(); }
    static void WritePicture(const char* path) {
        // A 2×2 picture in one colour is enough, because only whether a slot gets a texture is
        // checked.
        std::vector<uint8_t> bmp = MakeBmp(2, 2, {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u});
        InvertTisBytes(bmp.data(), bmp.size());
        WriteTestFile(path, bmp);
    }
};

TEST_F(MiniGamePictures, AMissingPictureStopsTheSetAndIsNamedOnce) {
    WritePicture("CG/slg2-0.tis");
    WritePicture("CG/slg2-2.tis");
    WritePicture("CG/slg2-3.tis");
    const int boxesBefore = PlatMessageBoxCount();
    // With slg2-1 missing, loading stops there: slot 0 is filled, and slots 2 and 3 stay null even
    // though their files exist.
    LoadMiniGameImages(2, ForePage().imageNumber);
    EXPECT_NE(MiniGame2Tex[0], nullptr);
    EXPECT_EQ(MiniGame2Tex[1], nullptr);
    EXPECT_EQ(MiniGame2Tex[2], nullptr);
    EXPECT_EQ(MiniGame2Tex[3], nullptr);
    ASSERT_EQ(PlatMessageBoxCount(), boxesBefore + 1);
    const std::string box = PlatMessageBoxAt(boxesBefore);
    EXPECT_NE(box.find("読み込み失敗"), std::string::npos) << box;
    EXPECT_NE(box.find("slg2-1.tis"), std::string::npos) << box;

    // Once the picture is there, loading the set again fills every slot.
    WritePicture("CG/slg2-1.tis");
    // Loading the set again fills every slot and raises no new box, so a set can be retried after
    // a failure.
    LoadMiniGameImages(2, ForePage().imageNumber);
    for (PlatTexture* t : MiniGame2Tex) EXPECT_NE(t, nullptr);
    EXPECT_EQ(PlatMessageBoxCount(), boxesBefore + 1);
    ReleaseMiniGameImages(2);
    for (PlatTexture* t : MiniGame2Tex) EXPECT_EQ(t, nullptr);
}

TEST_F(MiniGamePictures, OtherSetNumbersLoadNothing) {
    WritePicture("CG/slg1-0.tis");
    const int boxesBefore = PlatMessageBoxCount();
    // Set numbers 0 and 4 fall outside the sets, so they load nothing and raise no box even though
    // slg1-0.tis exists.
    LoadMiniGameImages(0, ForePage().imageNumber);
    LoadMiniGameImages(4, ForePage().imageNumber);
    EXPECT_EQ(MiniGame1Tex, nullptr);
    EXPECT_EQ(PlatMessageBoxCount(), boxesBefore);
    // Set 1 has a single texture rather than an array, and loading it uses the same file written
    // above.
    LoadMiniGameImages(1, ForePage().imageNumber);
    EXPECT_NE(MiniGame1Tex, nullptr);
    ReleaseMiniGameImages(1);
    EXPECT_EQ(MiniGame1Tex, nullptr);
}

}  // namespace

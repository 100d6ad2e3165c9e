// Choosing the key: the arrangement a seed makes, the rotated-box test, and what the pointer,
// a click and the clock do in a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/frame.h"
#include "app/input.h"
#include "minigames/key_ring.h"
#include "minigames/minigame.h"
#include "script/variables.h"
#include "tests/script_fixture.h"

namespace {

// The arrangement worked out again from the rules, with a generator of the test's own.
struct Expected {
    int32_t theta[kKeyCount];
    int32_t kind[kKeyCount];
    uint32_t seedAfter;
};

Expected Arrange(uint32_t seed) {
    auto next = [&seed]() { return seed = seed * 48828125u + 1u; };
    Expected e{};
    for (int ring = 0; ring < 3; ++ring) {
        int32_t a[15] = {0};
        for (int k = 0; k < 14; ++k) a[k + 1] = a[k] + int32_t(next() % 13u) + 3;
        for (int k = 0; k < 15; ++k) e.theta[ring * 15 + k] = a[k] + 90 - a[14] / 2;
    }
    int32_t c[12];
    for (int j = 0; j < 12; ++j) {
        for (;;) {
            c[j] = int32_t(next() % 45u);
            if (std::find(c, c + j, c[j]) == c + j) break;
        }
    }
    int right = -1;
    for (int j = 0; j < 12 && right < 0; ++j) {
        const uint32_t r = next();
        if ((c[j] < 15 && r % 15u == 0) || (c[j] >= 15 && r % 5u == 0)) right = j;
    }
    if (right < 0) right = 0;
    for (int j = 0; j < 12; ++j) e.kind[c[j]] = j == right ? 2 : 1;
    e.seedAfter = seed;
    return e;
}

TEST(KeyRingArrangement, MatchesTheRulesForSeveralSeeds) {
    for (uint32_t seed : {0u, 10000u, 0x9E3779B9u, 0xFFFFFFFFu}) {
        const Expected e = Arrange(seed);
        g_randomSeed = seed;
        PrepareKeyRing();
        EXPECT_EQ(g_randomSeed, e.seedAfter) << "seed " << seed;
        int candidates = 0, right = 0;
        for (int n = 0; n < kKeyCount; ++n) {
            const KeyRecord& key = KeyRecords[n];
            EXPECT_EQ(key.kind, e.kind[n]) << "seed " << seed << " key " << n;
            candidates += key.kind != 0;
            right += key.kind == 2;
            // The bar starts on the circle of radius 80 round (500, 200) and points outwards.
            const double rad = e.theta[n] * M_PI / 180.0;
            const ScreenVertex* v = key.box.quad.v;
            EXPECT_NEAR(v[0].x, 500.0 + 80.0 * std::cos(rad), 0.01) << "seed " << seed << " key " << n;
            EXPECT_NEAR(v[0].y, 200.0 + 80.0 * std::sin(rad), 0.01) << "seed " << seed << " key " << n;
            EXPECT_NEAR(v[1].x - v[0].x, 180.0 * std::cos(rad), 0.01);
            EXPECT_NEAR(v[1].y - v[0].y, 180.0 * std::sin(rad), 0.01);
            EXPECT_NEAR(v[3].x - v[0].x, -10.0 * std::sin(rad), 0.01);
            EXPECT_NEAR(v[3].y - v[0].y, 10.0 * std::cos(rad), 0.01);
            EXPECT_FLOAT_EQ(key.box.halfWidth, 90.0f);
            EXPECT_FLOAT_EQ(key.box.halfHeight, 5.0f);
        }
        EXPECT_EQ(candidates, 12);
        EXPECT_EQ(right, 1);
        // The fan is centred on straight down whatever the spread.
        for (int ring = 0; ring < 3; ++ring) {
            const int32_t first = e.theta[ring * 15], last = e.theta[ring * 15 + 14];
            EXPECT_LE(std::abs(first + last - 180), 1);
        }
        EXPECT_EQ(g_keyRing.currentRing, 0);
        EXPECT_EQ(g_keyRing.started, 0);
    }
}

TEST(KeyRingArrangement, SameSeedSameArrangement) {
    g_randomSeed = 424242u;
    PrepareKeyRing();
    KeyRecord first[kKeyCount];
    std::memcpy(first, KeyRecords, sizeof first);
    g_randomSeed = 424242u;
    PrepareKeyRing();
    for (int n = 0; n < kKeyCount; ++n) {
        EXPECT_EQ(KeyRecords[n].kind, first[n].kind);
        EXPECT_EQ(std::memcmp(&KeyRecords[n].box, &first[n].box, sizeof first[n].box), 0);
    }
}

SizedQuad Box(float left, float top, float right, float bottom, float degrees) {
    SizedQuad q;
    SetSizedQuad(&q, left, top, right, bottom, 0, 0, 64, 64);
    if (degrees != 0.0f) RotateQuad(&q.quad, degrees);
    return q;
}

TEST(OverlapBoxes, RotatedAndTouchingBoxes) {
    struct Case {
        const char* what;
        SizedQuad a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"apart side by side", Box(0, 0, 10, 10, 0), Box(20, 0, 30, 10, 0), false},
        {"touching edges", Box(0, 0, 10, 10, 0), Box(10, 0, 20, 10, 0), false},
        {"touching below", Box(0, 0, 10, 10, 0), Box(0, 10, 10, 20, 0), false},
        {"overlapping by one", Box(0, 0, 10, 10, 0), Box(9, 0, 19, 10, 0), true},
        {"one inside the other", Box(0, 0, 100, 100, 0), Box(40, 40, 50, 50, 0), true},
        {"crossing bars", Box(0, 45, 100, 55, 45), Box(0, 45, 100, 55, -45), true},
        // Their bounding boxes overlap, but the turned bars pass each other.
        {"parallel turned bars", Box(0, 0, 100, 10, 45), Box(0, 30, 100, 40, 45), false},
        {"turned corner into a square", Box(0, 0, 20, 20, 45), Box(23, 0, 43, 20, 0), true},
        {"turned corner short of a square", Box(0, 0, 20, 20, 45), Box(25, 0, 45, 20, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlapBoxes(&c.a, &c.b), c.overlap) << c.what;
        EXPECT_EQ(OverlapBoxes(&c.b, &c.a), c.overlap) << c.what << " (swapped)";
    }
}

// The pointer's hit box as the input code leaves it: one pixel wide, no height.
void PointAt(float x, float y) {
    SetSizedQuad(&g_input.pointQuad, 0, 0, 1, 1, 0, 0, 64, 64);
    ScreenVertex* p = g_input.pointQuad.quad.v;
    p[0].x = x - 1.0f, p[0].y = y;
    p[1].x = x, p[1].y = y;
    p[2].x = x, p[2].y = y;
    p[3].x = x - 1.0f, p[3].y = y;
}

TEST(OverlapBoxes, PointerOnATurnedKey) {
    SizedQuad key = Box(0, 0, 180, 10, 90);  // now upright, x 84.5 .. 94.5, y -85.5 .. 94.5
    PointAt(90, 0);
    EXPECT_TRUE(OverlapBoxes(&key, &g_input.pointQuad));
    PointAt(90, 93);
    EXPECT_TRUE(OverlapBoxes(&key, &g_input.pointQuad));
    PointAt(100, 0);
    EXPECT_FALSE(OverlapBoxes(&key, &g_input.pointQuad));
    PointAt(90, 100);
    EXPECT_FALSE(OverlapBoxes(&key, &g_input.pointQuad));
}

// The scene prepared from a seed, in its mode, with a page the fragments can replace.
class KeyRingFrames : public ::testing::Test {
protected:
    void SetUp() override {
        StartText(Sjis(u8"[slgkey]\n"));
        g_randomSeed = 0;
        PrepareKeyRing();
        for (KeyRecord& k : KeyRecords) k.hoverSound = 1;
        g_frameNo = ModeMiniGame2;
        SVariables[0] = 2;
        now_ = 50000;
        PointAt(10, 10);
    }
    void Frame(bool press = false) {
        g_frameStartTime = now_;
        g_input.leftDown = press ? 1 : 0;
        g_input.leftWasUp = 1;
        KeyRingFrame();
        now_ += 16;
    }
    // A point a little way down the bar of key n, clear of its neighbours.
    static void PointOnKey(int n) {
        const ScreenVertex* v = KeyRecords[n].box.quad.v;
        const float cx = (v[0].x + v[2].x) / 2, cy = (v[0].y + v[2].y) / 2;
        PointAt(cx + (v[1].x - v[0].x) / 3, cy + (v[1].y - v[0].y) / 3);
    }
    static int FindKey(int kind) {
        for (int n = 0; n < kKeysPerRing; ++n)
            if (KeyRecords[n].kind == kind) return n;
        return -1;
    }
    static std::string PageStart(size_t n) { return std::string(reinterpret_cast<char*>(TextPage), n); }
    uint32_t now_;
};

TEST_F(KeyRingFrames, HoverShowsTheRowAndSoundsOncePerArrival) {
    const int plain = FindKey(0), suspect = FindKey(1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(suspect, 0);
    PointOnKey(plain);
    Frame();
    EXPECT_FLOAT_EQ(KeyRecords[plain].box.quad.v[0].v, 21.333f / 64.0f);  // pointer over a plain key
    EXPECT_EQ(KeyRecords[plain].hoverSound, 0);
    Frame();
    EXPECT_EQ(KeyRecords[plain].hoverSound, 0);
    PointOnKey(suspect);
    Frame();
    EXPECT_FLOAT_EQ(KeyRecords[suspect].box.quad.v[0].v, 42.666f / 64.0f);  // the red key
    EXPECT_FLOAT_EQ(KeyRecords[plain].box.quad.v[0].v, 0.0f);
    EXPECT_EQ(KeyRecords[plain].hoverSound, 1);  // the next arrival sounds again
    EXPECT_EQ(g_frameNo, ModeMiniGame2);
}

TEST_F(KeyRingFrames, OnlyTheLowerOfTwoKeysUnderThePointerReacts) {
    // Near the ring neighbouring keys lie over each other; find a spot on two of them.
    for (int k = 0; k + 1 < kKeysPerRing; ++k) {
        const ScreenVertex* a = KeyRecords[k].box.quad.v;
        const ScreenVertex* b = KeyRecords[k + 1].box.quad.v;
        PointAt((a[0].x + a[3].x + b[0].x + b[3].x) / 4 + 1, (a[0].y + a[3].y + b[0].y + b[3].y) / 4);
        if (!OverlapBoxes(&KeyRecords[k].box, &g_input.pointQuad) ||
            !OverlapBoxes(&KeyRecords[k + 1].box, &g_input.pointQuad))
            continue;
        KeyRecords[k].kind = 0;
        KeyRecords[k + 1].kind = 2;
        Frame(true);
        EXPECT_FLOAT_EQ(KeyRecords[k].box.quad.v[0].v, 21.333f / 64.0f);
        EXPECT_FLOAT_EQ(KeyRecords[k + 1].box.quad.v[0].v, 0.0f);
        EXPECT_EQ(KeyRecords[k + 1].hoverSound, 1);
        EXPECT_EQ(EVariables[1], 0) << "the key underneath was tried";
        EXPECT_EQ(g_frameNo, ModeStory);
        return;
    }
    FAIL() << "no two keys overlap on the first ring";
}

TEST_F(KeyRingFrames, TryingKeysHandsOverAndOnlyTheRightOneSetsE1) {
    struct Case {
        int kind;
        int32_t e1;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}}) {
        SetUp();
        // The right key may hang on another ring: make one on the first ring right for the test.
        const int n = c.kind == 2 ? FindKey(1) : FindKey(c.kind);
        ASSERT_GE(n, 0);
        if (c.kind == 2) KeyRecords[n].kind = 2;
        PointOnKey(n);
        Frame(true);
        EXPECT_EQ(g_frameNo, ModeStory) << "kind " << c.kind;
        EXPECT_EQ(SVariables[0], 0);
        EXPECT_EQ(EVariables[1], c.e1) << "kind " << c.kind;
        EXPECT_EQ(PageStart(33), "[image 3 layer=base left=0 top=0]");
    }
}

TEST_F(KeyRingFrames, RingIconsChooseTheRing) {
    PointAt(134, 300);  // the second icon
    Frame(true);
    EXPECT_EQ(g_keyRing.currentRing, 1);
    EXPECT_FLOAT_EQ(g_keyRing.icons[1].v[0].v, 21.333f / 64.0f);
    PointAt(10, 10);
    Frame();
    EXPECT_FLOAT_EQ(g_keyRing.icons[1].v[0].v, 42.666f / 64.0f);  // on show
    EXPECT_FLOAT_EQ(g_keyRing.icons[0].v[0].v, 0.0f);
    EXPECT_EQ(g_frameNo, ModeMiniGame2);
}

TEST_F(KeyRingFrames, TheClockRunsThroughAttemptsAndWinsOverAKey) {
    Frame();
    const uint32_t start = g_keyRing.startTime;
    // An attempt: the dialogue runs in the story, then the scene resumes without a new start.
    const int n = FindKey(1);
    PointOnKey(n);
    Frame(true);
    ASSERT_EQ(g_frameNo, ModeStory);
    g_frameNo = ModeMiniGame2;
    SVariables[0] = 2;
    now_ = start + 40000;
    Frame();
    EXPECT_EQ(g_keyRing.startTime, start);
    EXPECT_EQ(g_frameNo, ModeMiniGame2) << "40 s exactly is still in time";
    // A key tried in the frame the time runs out: the guard comes all the same.
    Frame(true);
    EXPECT_EQ(g_frameNo, ModeStory);
    EXPECT_EQ(PageStart(44), "[image 3 layer=base left=0 top=0][playbgm 1]");
}

}  // namespace

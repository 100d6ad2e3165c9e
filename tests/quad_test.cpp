// Quads: the setters' arithmetic, rotation and scaling about the centre, and the hit test.
#include <gtest/gtest.h>

#include <cmath>

#include "app/input.h"
#include "gfx/quad.h"

namespace {

void ExpectCorner(const ScreenVertex& v, float x, float y, float u, float vv) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.rhw, 1.0f);
}

TEST(Quad, FullScreenQuadSitsHalfAPixelUpAndLeft) {
    Quad q;
    SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    ExpectCorner(q.v[0], -0.5f, -0.5f, 0, 0);
    ExpectCorner(q.v[1], 799.5f, -0.5f, 1, 0);
    ExpectCorner(q.v[2], 799.5f, 599.5f, 1, 1);
    ExpectCorner(q.v[3], -0.5f, 599.5f, 0, 1);
    for (const ScreenVertex& v : q.v) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
}

TEST(Quad, AlphaGoesIntoTheTopByteOnly) {
    struct Case {
        int alpha;
        uint32_t colour;
    } cases[] = {{255, 0xFFFFFFFFu}, {127, 0x7FFFFFFFu}, {0, 0x00FFFFFFu}, {0x1FF, 0xFFFFFFFFu}, {0x180, 0x80FFFFFFu}};
    for (const Case& c : cases) {
        Quad q;
        SetQuad(&q, c.alpha, 0, 0, 10, 10, 0, 0, 64, 64);
        for (const ScreenVertex& v : q.v) EXPECT_EQ(v.diffuse, c.colour) << "alpha " << c.alpha;
    }
}

TEST(Quad, StripStatesAndMirroring) {
    Quad q;
    SetQuad(&q, 255, 10, 20, 30, 40, 64, 21.33334f, 0, 42.66667f);
    EXPECT_FLOAT_EQ(q.v[0].u, 1.0f);  // u1 < u0 mirrors
    EXPECT_FLOAT_EQ(q.v[1].u, 0.0f);
    EXPECT_NEAR(q.v[0].v, 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(q.v[2].v, 2.0f / 3.0f, 1e-6);
}

TEST(Quad, SizedQuadKeepsHalfExtentsAndRectKeepsTheRest) {
    SizedQuad s;
    SetSizedQuad(&s, 0, 0, 16, 32, 0, 0, 64, 64);
    EXPECT_FLOAT_EQ(s.halfWidth, 8.0f);
    EXPECT_FLOAT_EQ(s.halfHeight, 16.0f);
    Quad q;
    SetQuad(&q, 100, 0, 0, 10, 10, 0, 0, 32, 64);
    SetQuadRect(&q, 5, 6, 7, 8);
    ExpectCorner(q.v[0], 4.5f, 5.5f, 0, 0);
    ExpectCorner(q.v[2], 6.5f, 7.5f, 0.5f, 1);
    EXPECT_EQ(q.v[2].diffuse, 0x64FFFFFFu);
}

TEST(Quad, RotateKeepsTheCentreAndSwapsTheSides) {
    Quad q;
    SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    RotateQuad(&q, 90);
    // Vertex 0 (top-left) turns clockwise to the top-right of the turned picture.
    EXPECT_NEAR(q.v[0].x, 699.5f, 1e-3);
    EXPECT_NEAR(q.v[0].y, -100.5f, 1e-3);
    EXPECT_NEAR(q.v[2].x, 99.5f, 1e-3);
    EXPECT_NEAR(q.v[2].y, 699.5f, 1e-3);
    const float cx = q.v[0].x + (q.v[2].x - q.v[0].x) / 2, cy = q.v[1].y + (q.v[3].y - q.v[1].y) / 2;
    EXPECT_NEAR(cx, 399.5f, 1e-3);
    EXPECT_NEAR(cy, 299.5f, 1e-3);
    EXPECT_NEAR(std::fabs(q.v[1].y - q.v[0].y), 800.0f, 1e-3);  // the long side now runs down
    EXPECT_FLOAT_EQ(q.v[0].u, 0.0f);                            // texture stays with its vertex
}

TEST(Quad, ScaleAboutTheCentre) {
    Quad q, same;
    SetQuad(&q, 255, 100, 100, 300, 200, 0, 0, 64, 64);
    same = q;
    ScaleQuad(&same, 1, 1, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(same.v[i].x, q.v[i].x, 1e-4);
        EXPECT_NEAR(same.v[i].y, q.v[i].y, 1e-4);
    }
    ScaleQuad(&q, 2, 0.5f, 1);
    EXPECT_NEAR(q.v[0].x, -0.5f, 1e-4);
    EXPECT_NEAR(q.v[2].x, 399.5f, 1e-4);
    EXPECT_NEAR(q.v[0].y, 124.5f, 1e-4);
    EXPECT_NEAR(q.v[2].y, 174.5f, 1e-4);
    TranslateQuad(&q, 1, -2, 0);
    EXPECT_NEAR(q.v[0].x, 0.5f, 1e-4);
    EXPECT_NEAR(q.v[0].y, 122.5f, 1e-4);
}

// The pointer's hit box, placed by the game's own cursor update for hot point (px, py).
Quad PointAt(int px, int py) {
    SetSizedQuad(&g_input.pointQuad, 0, 0, 1, 1, 0, 0, 64, 64);
    g_input.pointerX = px;
    g_input.pointerY = py;
    PlaceCursor();
    return g_input.pointQuad.quad;
}

TEST(Quad, HitTestCountsTheRightColumnButNotTheBottomRow) {
    Quad target;
    SetQuad(&target, 255, 100, 50, 200, 80, 0, 0, 64, 64);
    struct Case {
        int px, py;
        bool hit;
    } cases[] = {
        {100, 50, true},  {200, 50, true},  {200, 79, true},  {150, 65, true},  // inside, edges included
        {99, 60, false},  {201, 60, false}, {150, 49, false}, {150, 80, false},  // just outside
    };
    for (const Case& c : cases) {
        Quad p = PointAt(c.px, c.py);
        EXPECT_EQ(HitTest(&p, &target), c.hit) << c.px << "," << c.py;
    }
}

}  // namespace

// quad.cpp -- filling, moving and drawing quads, and the pointer hit test.
#include "gfx/quad.h"

#include <cmath>

namespace {

// Full opacity gives pure white; any other value keeps only its low byte as alpha over white, so
// 128 gives 0x80FFFFFF and 256 gives 0x00FFFFFF.
uint32_t AlphaColour(int alpha) {
    if (alpha == 255) return 0xFFFFFFFFu;
    return (uint32_t(alpha & 0xff) << 24) | 0x00FFFFFFu;
}

void FillVertices(Quad* q, uint32_t colour, float l, float t, float r, float b, float u0, float v0, float u1,
                  float v1) {
    l -= 0.5f;
    t -= 0.5f;
    r -= 0.5f;
    b -= 0.5f;
    // Sixty-fourths become 0..1 coordinates: u1 = 32 covers the left half of the picture.
    u0 /= 64.0f;
    v0 /= 64.0f;
    u1 /= 64.0f;
    v1 /= 64.0f;
    q->v[0] = {l, t, 0.0f, 1.0f, colour, u0, v0};
    q->v[1] = {r, t, 0.0f, 1.0f, colour, u1, v0};
    q->v[2] = {r, b, 0.0f, 1.0f, colour, u1, v1};
    q->v[3] = {l, b, 0.0f, 1.0f, colour, u0, v1};
}

// The centre from the two diagonals, so it stays right after earlier rotations.
void Centre(const Quad* q, float* cx, float* cy) {
    *cx = q->v[0].x + (q->v[2].x - q->v[0].x) / 2.0f;
    *cy = q->v[1].y + (q->v[3].y - q->v[1].y) / 2.0f;
}

}  // namespace

Quad* SetQuad(Quad* q, int alpha, float left, float top, float right, float bottom, float u0, float v0,
              float u1, float v1) {
    FillVertices(q, AlphaColour(alpha), left, top, right, bottom, u0, v0, u1, v1);
    return q;
}

SizedQuad* SetSizedQuad(SizedQuad* q, float left, float top, float right, float bottom, float u0, float v0,
                        float u1, float v1) {
    FillVertices(&q->quad, 0xFFFFFFFFu, left, top, right, bottom, u0, v0, u1, v1);
    // The half-pixel shifts cancel, so a quad from top 0 to bottom 600 gets halfHeight 300.
    q->halfHeight = ((bottom - 0.5f) - (top - 0.5f)) / 2.0f;
    q->halfWidth = ((right - 0.5f) - (left - 0.5f)) / 2.0f;
    return q;
}

void SetQuadRect(Quad* q, float left, float top, float right, float bottom) {
    const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
    q->v[0].x = l, q->v[0].y = t;
    q->v[1].x = r, q->v[1].y = t;
    q->v[2].x = r, q->v[2].y = b;
    q->v[3].x = l, q->v[3].y = b;
}

void TranslateQuad(Quad* q, float dx, float dy, float dz) {
    for (ScreenVertex& v : q->v) {
        v.x += dx;
        v.y += dy;
        v.z += dz;
    }
}

void ScaleQuad(Quad* q, float sx, float sy, float sz) {
    float cx, cy;
    Centre(q, &cx, &cy);
    TranslateQuad(q, -cx, -cy, 0.0f);
    for (ScreenVertex& v : q->v) {
        v.x *= sx;
        v.y *= sy;
        v.z *= sz;
    }
    TranslateQuad(q, cx, cy, 0.0f);
}

void RotateQuad(Quad* q, float degrees) {
    float cx, cy;
    Centre(q, &cx, &cy);
    TranslateQuad(q, -cx, -cy, 0.0f);
    // Degrees times about pi/180 give radians; the turn is applied about the origin, after the
    // centre has been moved there.
    const float theta = degrees * 0.0174532924f;
    const float c = std::cos(theta), s = std::sin(theta);
    for (ScreenVertex& v : q->v) {
        const float x = v.x * c - v.y * s;
        const float y = v.x * s + v.y * c;
        v.x = x;
        v.y = y;
    }
    TranslateQuad(q, cx, cy, 0.0f);
}

void SetQuadAlpha(Quad* q, int alpha) {
    // Keeps each vertex's own colour bits, so quads filled white by SetQuad stay white as they
    // fade.
    for (ScreenVertex& v : q->v) v.diffuse = (uint32_t(alpha & 0xff) << 24) | (v.diffuse & 0x00FFFFFFu);
}

void DrawQuad(PlatTexture* texture, const Quad* q) { PlatDrawQuad(texture, q->v); }

// Only corners 0 and 2 are compared, so a rotated quad is tested as the rectangle those two
// corners span.
bool HitTest(const Quad* box, const Quad* target) {
    return box->v[2].x >= target->v[0].x && box->v[2].y >= target->v[0].y && box->v[0].x <= target->v[2].x &&
           box->v[0].y <= target->v[2].y;
}

void SetQuadRows(Quad* q, float top, float bottom) {
    // Unlike the sixty-fourths of SetQuad, these are 0..1 values set directly and u stays; the
    // second of three stacked states is top 1/3, bottom 2/3.
    q->v[0].v = q->v[1].v = top;
    q->v[2].v = q->v[3].v = bottom;
}

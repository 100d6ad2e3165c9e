// quad.h -- screen-space rectangles: every picture on screen is one quad of four vertices.
#pragma once

#include "platform/platform.h"

// Four vertices in fan order: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct Quad {
    ScreenVertex v[4];
};

// A quad that remembers its half extents, for pictures that are rotated or scaled.
struct SizedQuad {
    Quad quad;
    float halfHeight;
    float halfWidth;
};

// Texture coordinates are given in sixty-fourths (64 = the whole picture). Positions are
// back-buffer pixels; the vertices keep them minus 0.5.
Quad* SetQuad(Quad* q, int alpha, float left, float top, float right, float bottom, float u0, float v0,
              float u1, float v1);
SizedQuad* SetSizedQuad(SizedQuad* q, float left, float top, float right, float bottom, float u0, float v0,
                        float u1, float v1);
// Moves the corners only; colours and texture coordinates stay.
void SetQuadRect(Quad* q, float left, float top, float right, float bottom);
void TranslateQuad(Quad* q, float dx, float dy, float dz);
// Scale and rotation turn about the quad's centre; a positive angle turns clockwise on screen.
void ScaleQuad(Quad* q, float sx, float sy, float sz);
void RotateQuad(Quad* q, float degrees);
// Shows the rows top to bottom (0..1 down the picture) of the quad's picture: the states of
// a button or key strip stacked in one picture.
void SetQuadRows(Quad* q, float top, float bottom);
// Sets the alpha byte of all four vertices, keeping the colour bits.
void SetQuadAlpha(Quad* q, int alpha);

void DrawQuad(PlatTexture* texture, const Quad* q);

// True when the two rectangles (corners 0 and 2) overlap, edges included.
bool HitTest(const Quad* box, const Quad* target);

// frame_record.h -- the record each frame's draws are kept in, shared by every platform's
// renderer: what was drawn, and how two frames compare call by call.
#pragma once

#include <cstdint>

#include "platform/harness.h"

// A box of pixels, x0 and y0 inside, x1 and y1 past the end.
struct PlatBox {
    int x0, y0, x1, y1;
};

PlatBox PlatIntersect(const PlatBox& a, const PlatBox& b);
bool PlatBoxEmpty(const PlatBox& b);
// Grows r to take in b (the first box given, when *any is still false, becomes r).
void PlatUniteBox(PlatBox* r, bool* any, const PlatBox& b);

// Whether two recorded calls draw exactly the same.
bool PlatSameDraw(const PlatDrawCall& a, const PlatDrawCall& b);
bool PlatSameText(const PlatTextCall& a, const PlatTextCall& b);
// Compares a frame with the one kept from before, call by call. False when they cannot be
// compared so (more calls than the record holds, other counts or another clear colour): all of
// it must be drawn. Otherwise *damage is the union of what every changed call covers, before and
// now, and *any says whether anything changed: quadBox gives a draw's box, uniteText adds what a
// changed text covers.
bool PlatUniteChanges(const PlatFrameRecord& now, const PlatFrameRecord& kept, PlatBox (*quadBox)(const PlatDrawCall&),
                      void (*uniteText)(const PlatTextCall& was, const PlatTextCall& now, PlatBox* damage, bool* any),
                      PlatBox* damage, bool* any);
// Keeps a copy of the frame (only what the record holds), to compare the next one with.
void PlatKeepFrame(PlatFrameRecord* kept, const PlatFrameRecord& frame);

// frame_record.cpp -- recording each frame's draws and texts, and comparing two frames.
#include "platform/frame_record.h"

#include <cstring>

PlatFrameRecord g_platFrame;

// Starts a frame's record: only the counts are reset, and later reads are bounded by them, so
// bytes left from the last frame do no harm.
void PlatBeginFrame(uint32_t clearArgb) {
    g_platFrame.clearArgb = clearArgb;
    g_platFrame.drawCount = 0;
    g_platFrame.textCount = 0;
    g_platFrame.messageBoxCount = 0;
}

void PlatDrawQuad(PlatTexture* texture, const ScreenVertex vertices[4]) {
    // Past the record's room the call is dropped but still counted, so PlatUniteChanges sees
    // drawCount above kMaxRecordedDraws and asks for a full redraw.
    if (g_platFrame.drawCount < kMaxRecordedDraws) {
        PlatDrawCall& call = g_platFrame.draws[g_platFrame.drawCount];
        call.texture = texture;
        std::memcpy(call.vertices, vertices, sizeof call.vertices);
    }
    ++g_platFrame.drawCount;
}

void PlatDrawText(PlatFont* font, const char* sjis, int count, const PlatRect& rect, int format, uint32_t argb) {
    if (g_platFrame.textCount < kMaxRecordedTexts) {
        PlatTextCall& call = g_platFrame.texts[g_platFrame.textCount];
        call.font = font;
        call.rect = rect;
        call.format = format;
        call.argb = argb;
        // A negative count means the text runs to its terminator; length keeps the whole size even
        // when only kMaxRecordedTextBytes are copied, so an overlong text is seen later as not
        // fitting.
        int n = count < 0 ? (sjis ? int(std::strlen(sjis)) : 0) : count;
        call.length = n;
        if (n > kMaxRecordedTextBytes) n = kMaxRecordedTextBytes;
        if (n > 0) std::memcpy(call.bytes, sjis, size_t(n));
        // Tying the text to the quads drawn before it means a text moved among the quads counts as
        // a change even with the same bytes.
        call.drawIndex = g_platFrame.drawCount;
    }
    ++g_platFrame.textCount;
}

PlatBox PlatIntersect(const PlatBox& a, const PlatBox& b) {
    PlatBox r = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                 a.y1 < b.y1 ? a.y1 : b.y1};
    // Disjoint boxes collapse to zero size: {0,0,10,10} with {20,0,30,10} gives {20,0,20,10}.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

bool PlatBoxEmpty(const PlatBox& b) { return b.x1 <= b.x0 || b.y1 <= b.y0; }

void PlatUniteBox(PlatBox* r, bool* any, const PlatBox& b) {
    // Empty boxes are left out, so they cannot stretch the union toward a stray corner.
    if (PlatBoxEmpty(b)) return;
    if (!*any) {
        *r = b;
        *any = true;
        return;
    }
    r->x0 = b.x0 < r->x0 ? b.x0 : r->x0;
    r->y0 = b.y0 < r->y0 ? b.y0 : r->y0;
    r->x1 = b.x1 > r->x1 ? b.x1 : r->x1;
    r->y1 = b.y1 > r->y1 ? b.y1 : r->y1;
}

bool PlatSameDraw(const PlatDrawCall& a, const PlatDrawCall& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool PlatSameText(const PlatTextCall& a, const PlatTextCall& b) {
    // Only the recorded bytes are compared; equal lengths are checked alongside, so a longer text
    // never matches a prefix.
    const int n = a.length < kMaxRecordedTextBytes ? a.length : kMaxRecordedTextBytes;
    return a.font == b.font && std::memcmp(&a.rect, &b.rect, sizeof a.rect) == 0 && a.format == b.format &&
           a.argb == b.argb && a.drawIndex == b.drawIndex && a.length == b.length &&
           std::memcmp(a.bytes, b.bytes, size_t(n > 0 ? n : 0)) == 0;
}

bool PlatUniteChanges(const PlatFrameRecord& now, const PlatFrameRecord& kept, PlatBox (*quadBox)(const PlatDrawCall&),
                      void (*uniteText)(const PlatTextCall& was, const PlatTextCall& now, PlatBox* damage, bool* any),
                      PlatBox* damage, bool* any) {
    *any = false;
    // Any call that went unrecorded makes the two frames impossible to compare, even when the kept
    // record would match.
    bool fits = now.drawCount <= kMaxRecordedDraws && now.textCount <= kMaxRecordedTexts;
    for (int i = 0; fits && i < now.textCount; ++i) fits = now.texts[i].length <= kMaxRecordedTextBytes;
    if (!fits || now.clearArgb != kept.clearArgb || now.drawCount != kept.drawCount || now.textCount != kept.textCount)
        return false;
    for (int i = 0; i < now.drawCount; ++i) {
        if (PlatSameDraw(now.draws[i], kept.draws[i])) continue;
        // Both the old and the new box are taken in, so the area a quad left is repainted as well
        // as where it went.
        PlatUniteBox(damage, any, quadBox(now.draws[i]));
        PlatUniteBox(damage, any, quadBox(kept.draws[i]));
    }
    for (int i = 0; i < now.textCount; ++i)
        if (!PlatSameText(now.texts[i], kept.texts[i])) uniteText(kept.texts[i], now.texts[i], damage, any);
    return true;
}

void PlatKeepFrame(PlatFrameRecord* kept, const PlatFrameRecord& f) {
    kept->clearArgb = f.clearArgb;
    kept->drawCount = f.drawCount;
    kept->textCount = f.textCount;
    // Counts are kept whole but copies are clamped to the record's room; each text copies only its
    // recorded bytes.
    const int draws = f.drawCount < kMaxRecordedDraws ? f.drawCount : kMaxRecordedDraws;
    std::memcpy(kept->draws, f.draws, sizeof(PlatDrawCall) * size_t(draws));
    const int texts = f.textCount < kMaxRecordedTexts ? f.textCount : kMaxRecordedTexts;
    for (int i = 0; i < texts; ++i) {
        const PlatTextCall& t = f.texts[i];
        PlatTextCall& k = kept->texts[i];
        k.font = t.font, k.rect = t.rect, k.format = t.format, k.argb = t.argb;
        k.drawIndex = t.drawIndex, k.length = t.length;
        const int n = t.length < kMaxRecordedTextBytes ? t.length : kMaxRecordedTextBytes;
        if (n > 0) std::memcpy(k.bytes, t.bytes, size_t(n));
    }
}

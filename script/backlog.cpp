// backlog.cpp -- the pages read so far, kept as shown, and the panel that pages back through
// them. Everything is fixed-size: keeping a page copies it into the ring, and the panel's
// lines are laid out only when it opens or scrolls.
#include "script/backlog.h"

#include <cstring>

#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/quad.h"
#include "platform/platform.h"
#include "script/message_window.h"
#include "script/rollback.h"

Backlog g_backlog;

namespace {

constexpr uint8_t kLf = 0x0A;
constexpr int kLineBytesMax = 128;  // a window line is 58 bytes; longer ones are cut
constexpr uint32_t kGoldArgb = 0xFFD6A656u;  // the panel's brass

PlatTexture* s_pictures[2];
uint8_t s_pictureTried[2];
const char* const kPicturePaths[2] = {".\\CG\\backlog.tis", ".\\CG\\readmarks.tis"};

// The characters and line ends of the shown part of a page. Left out: the zero bytes that
// stand for dropped single-byte characters, and the tag that ends the page ([ct], [jump]),
// which the stepper has passed but the window never shows. The chosen line is counted in
// window lines from the top, which the copy keeps.
void CopyShown(BacklogPage* page, const uint8_t* text, int32_t length, int32_t chosenLine) {
    int32_t n = 0;
    for (int32_t i = 0; i < length && n + 1 < kPageFill; ++i) {
        const uint8_t b = text[i];
        if (b >= 0x80 && i + 1 < length) {
            page->text[n++] = b;
            page->text[n++] = text[++i];
        } else if (b == kLf) {
            page->text[n++] = b;
        } else if (b == '[') {
            while (i + 1 < length && text[i] != ']') ++i;
        }
    }
    page->length = n;
    page->chosenLine = chosenLine;
}

bool HasCharacter(const uint8_t* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i)
        if (text[i] >= 0x80) return true;
    return false;
}

const BacklogPage& Entry(int32_t entry) {
    const int32_t at = EntryRingIndex(entry);
    return at >= 0 ? g_backlog.pages[at] : g_backlog.current;
}

// The entry's lines without the empty ones above and below its text (a page opening with a
// line of tags shows an empty first line in the window, which the history does not need).
struct LineRange {
    int32_t start, length, index;
};
int32_t SplitLines(const BacklogPage& page, LineRange* out, int32_t max) {
    int32_t count = 0, start = 0, index = 0;
    int32_t first = -1, last = -1;
    static LineRange all[kPageFill + 1];
    for (int32_t i = 0; i <= page.length; ++i) {
        if (i == page.length || page.text[i] == kLf) {
            all[count] = LineRange{start, i - start, index++};
            if (all[count].length > 0) {
                if (first < 0) first = count;
                last = count;
            }
            ++count;
            start = i + 1;
        }
    }
    if (first < 0) return 0;
    // Only the last max lines are wanted: the panel fills from the bottom.
    if (last - first + 1 > max) first = last - max + 1;
    int32_t n = 0;
    for (int32_t i = first; i <= last; ++i) out[n++] = all[i];
    return n;
}

// Lays the panel out from the entry at its foot upwards.
void Layout() {
    Backlog& b = g_backlog;
    b.lineCount = 0;
    b.olderAbove = 0;
    BacklogLine stack[kBacklogLines];
    int32_t used = 0;
    int32_t entry = b.bottom;
    for (; entry < b.entries && used < kBacklogLines; ++entry) {
        LineRange ranges[kBacklogLines];
        const BacklogPage& page = Entry(entry);
        const int32_t n = SplitLines(page, ranges, kBacklogLines);
        // Newest at the bottom: this entry's lines go above what is laid out already.
        for (int32_t i = n - 1; i >= 0 && used < kBacklogLines; --i) {
            stack[used++] = BacklogLine{entry, ranges[i].start, ranges[i].length,
                                        uint8_t(ranges[i].index == page.chosenLine ? 1 : 0)};
            if (i > 0 && used == kBacklogLines) b.olderAbove = 1;
        }
    }
    if (entry < b.entries) b.olderAbove = 1;
    b.viewLength = 0;
    for (int32_t i = used - 1; i >= 0; --i) {
        BacklogLine& line = b.lines[b.lineCount++];
        line = stack[i];
        const BacklogPage& page = Entry(line.entry);
        int32_t length = line.length < kLineBytesMax ? line.length : kLineBytesMax;
        std::memcpy(b.view + b.viewLength, page.text + line.start, size_t(length));
        b.viewLength += length;
        if (i > 0) b.view[b.viewLength++] = char(kLf);
    }
}

// Entries whose lines are on the panel now.
int32_t EntriesShown() {
    const Backlog& b = g_backlog;
    if (b.lineCount == 0) return 1;
    return b.lines[b.lineCount - 1].entry - b.lines[0].entry + 1;
}

void Scroll(int32_t entries) {
    Backlog& b = g_backlog;
    int32_t bottom = b.bottom + entries;
    if (bottom > b.entries - 1) bottom = b.entries - 1;
    if (bottom < 0) bottom = 0;
    if (bottom == b.bottom) return;
    b.bottom = bottom;
    Layout();
}

int32_t LinesTop() { return kBacklogTextBottom - 32 * g_backlog.lineCount; }

// The entry whose lines are under the point when it may be gone back to, else -1.
int32_t OfferedEntryAt(int x, int y) {
    const Backlog& b = g_backlog;
    const int top = LinesTop();
    if (x < kBacklogTextLeft - 6 || x >= kBacklogTextRight + 6 || y < top || y >= kBacklogTextBottom) return -1;
    const int32_t line = (y - top) / 32;
    if (line < 0 || line >= b.lineCount) return -1;
    const PageSnapshot* s = EntrySnapshot(b.lines[line].entry);
    return s && s->offered ? b.lines[line].entry : -1;
}

// The offered page under the pointer: a light band under its lines, then, over the line
// above them (so the page itself stays readable), what a click does.
void DrawOffered(bool label) {
    const Backlog& b = g_backlog;
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < b.lineCount; ++i) {
        if (b.lines[i].entry != b.hoverEntry) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return;
    const float top = float(LinesTop() + 32 * first), bottom = float(LinesTop() + 32 * (last + 1));
    const float left = float(kBacklogTextLeft - 6), right = float(kBacklogTextRight + 6);
    Quad q;
    if (!label) {
        SetQuad(&q, 30, left, top, right, bottom, 0, 0, 64, 64);
        DrawQuad(WhiteTex, &q);
        SetQuad(&q, 255, left, top, left + 3, bottom, 0, 0, 64, 64);
        for (ScreenVertex& v : q.v) v.diffuse = kGoldArgb;
        DrawQuad(WhiteTex, &q);
        return;
    }
    const float labelRight = right, labelLeft = right - 164, labelBottom = top - 1, labelTop = top - 25;
    SetQuad(&q, 235, labelLeft, labelTop, labelRight, labelBottom, 0, 0, 64, 64);
    DrawQuad(BlackTex, &q);
    SetQuad(&q, 255, labelLeft, labelBottom - 1, labelRight, labelBottom, 0, 0, 64, 64);
    for (ScreenVertex& v : q.v) v.diffuse = kGoldArgb;
    DrawQuad(WhiteTex, &q);
    DrawText(MediumFont, kTextGoBackHere, -1, int(labelLeft), int(labelTop), int(labelRight), int(labelBottom),
             kFormatCentredLine, 0xFFF0D8A0u);
}

int32_t TwoByteWidth(const uint8_t* text, int32_t length) {
    int32_t w = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] >= 0x80 && i + 1 < length) {
            w += 2;
            ++i;
        } else {
            w += 1;
        }
    }
    return w * 12;
}

}  // namespace

int32_t EntryRingIndex(int32_t entry) {
    const Backlog& b = g_backlog;
    if (b.current.length > 0) {
        if (entry == 0) return -1;
        --entry;
    }
    if (entry < 0 || entry >= b.count) return -2;
    return (b.newest - entry + kBacklogPages) % kBacklogPages;
}

void DropEntriesFrom(int32_t entry) {
    Backlog& b = g_backlog;
    int32_t kept = entry - (b.current.length > 0 ? 1 : 0);  // ring entries newer than this one
    b.current.length = 0;
    if (kept < 0) return;
    if (kept >= b.count) kept = b.count - 1;
    b.count -= kept + 1;
    b.newest = b.count == 0 ? 0 : (b.newest - (kept + 1) + kBacklogPages) % kBacklogPages;
}

void ClearBacklog() {
    g_backlog.hoverEntry = -1;
    g_backlog.goBackEntry = -1;
    g_backlog.count = 0;
    g_backlog.newest = 0;
    g_backlog.pendingChosenLine = -1;
    g_backlog.open = 0;
    g_backlog.bottom = 0;
    g_backlog.current.length = 0;
    g_backlog.entries = 0;
    g_backlog.lineCount = 0;
    g_backlog.viewLength = 0;
}

void NoteLeftPage() {
    const int32_t shown = PageIndex < kPageSize ? PageIndex : kPageSize;
    const int32_t chosen = g_backlog.pendingChosenLine;
    g_backlog.pendingChosenLine = -1;
    if (shown <= 0 || !HasCharacter(TextPage, shown)) return;
    Backlog& b = g_backlog;
    b.newest = b.count == 0 ? 0 : (b.newest + 1) % kBacklogPages;
    if (b.count < kBacklogPages) ++b.count;
    CopyShown(&b.pages[b.newest], TextPage, shown, chosen);
    KeepPageSnapshot(b.newest);
}

void NoteChosenLine(int32_t line) { g_backlog.pendingChosenLine = line; }

bool BacklogWanted() {
    return g_frameNo == ModeStory && !g_backlog.open && (g_input.wheel > 0 || KeyPressed(kKeyPageUp));
}

void OpenBacklog() {
    Backlog& b = g_backlog;
    const int32_t shown = PageIndex < kPageSize ? PageIndex : kPageSize;
    b.current.length = 0;
    if (shown > 0 && HasCharacter(TextPage, shown)) CopyShown(&b.current, TextPage, shown, -1);
    b.entries = b.count + (b.current.length > 0 ? 1 : 0);
    b.bottom = 0;
    b.open = 1;
    b.hoverEntry = -1;
    b.goBackEntry = -1;
    Layout();
}

void CloseBacklog() {
    g_backlog.open = 0;
    g_backlog.hoverEntry = -1;
}

void BacklogFrame() {
    if (!g_backlog.open) return;
    // Notches one at a time: turning down past the newest page closes the panel.
    for (int n = g_input.wheel; n > 0; --n) Scroll(1);
    for (int n = g_input.wheel; n < 0; ++n) {
        if (g_backlog.bottom == 0) {
            CloseBacklog();
            return;
        }
        Scroll(-1);
    }
    const int32_t page = EntriesShown() > 1 ? EntriesShown() - 1 : 1;
    if (KeyPressed(kKeyPageUp)) Scroll(page);
    if (KeyPressed(kKeyPageDown)) Scroll(-page);
    g_backlog.hoverEntry = OfferedEntryAt(g_input.pointerX, g_input.pointerY);
    // A click on a page offered goes back to it; anywhere else it closes the panel.
    if (LeftPressed() && g_backlog.hoverEntry >= 0) {
        g_backlog.goBackEntry = g_backlog.hoverEntry;
        return;
    }
    if (LeftPressed() || RightPressed()) CloseBacklog();
}

PlatTexture* ReadingPicture(int which) {
    if (which < 0 || which > 1) return nullptr;
    // Loaded on first use, and tried once: a missing picture is drawn as a plain shade.
    if (!s_pictureTried[which]) {
        s_pictureTried[which] = 1;
        s_pictures[which] = LoadPictureTexture(kPicturePaths[which], false);
    }
    return s_pictures[which];
}

void ReleaseReadingPictures() {
    for (int i = 0; i < 2; ++i) {
        ReleaseTexture(&s_pictures[i]);
        s_pictureTried[i] = 0;
    }
}

void DrawBacklog() {
    const Backlog& b = g_backlog;
    Quad q;
    if (PlatTexture* panel = ReadingPicture(0)) {
        SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
        DrawQuad(panel, &q);
    } else {
        SetQuad(&q, 200, 0, 0, 800, 600, 0, 0, 64, 64);
        DrawQuad(BlackTex, &q);
    }
    const int top = LinesTop();
    if (b.hoverEntry >= 0) DrawOffered(false);
    for (int32_t i = 0; i < b.lineCount; ++i) {
        const BacklogLine& line = b.lines[i];
        const int y = top + 32 * i;
        // The choice taken keeps the highlight it had under the pointer.
        if (line.chosen) {
            const int w = TwoByteWidth(Entry(line.entry).text + line.start, line.length);
            SetQuad(&q, 127, float(kBacklogTextLeft - 2), float(y), float(kBacklogTextLeft + w + 2), float(y + 32), 0,
                    0, 64, 64);
            DrawQuad(ChoiceTex, &q);
        }
        // A faint rule where one page ends and the next begins.
        if (i > 0 && b.lines[i - 1].entry != line.entry) {
            SetQuad(&q, 56, float(kBacklogTextLeft), float(y), float(kBacklogTextRight), float(y + 1), 0, 0, 64, 64);
            DrawQuad(WhiteTex, &q);
        }
    }
    if (b.viewLength > 0) {
        DrawText(MessageFont, b.view, b.viewLength, kBacklogTextLeft + 2, top + 2, kBacklogTextRight + 2,
                 kBacklogTextBottom + 2, kFormatMessage, 0xFF000000u);
        DrawText(MessageFont, b.view, b.viewLength, kBacklogTextLeft, top, kBacklogTextRight, kBacklogTextBottom,
                 kFormatMessage, 0xFFFFFFFFu);
    }
    if (b.hoverEntry >= 0) DrawOffered(true);
    // Arrows where there is more to read above or below.
    if (b.olderAbove)
        DrawText(SmallFont, kTextBacklogUp, -1, kBacklogTextRight - 12, kBacklogTextTop - 16,
                 kBacklogTextRight + 12, kBacklogTextTop - 2, kFormatCentredLine, kGoldArgb);
    if (b.bottom > 0)
        DrawText(SmallFont, kTextBacklogDown, -1, kBacklogTextRight - 12, kBacklogTextBottom + 2,
                 kBacklogTextRight + 12, kBacklogTextBottom + 16, kFormatCentredLine, kGoldArgb);
}

int BacklogViewUtf8(char* out, int size) {
    if (size <= 0) return -1;
    out[0] = 0;
    if (!g_backlog.open) return -1;
    return PlatSjisToUtf8(g_backlog.view, size_t(g_backlog.viewLength), out, size_t(size));
}

// key_ring.cpp -- choosing the key: the random arrangement of three rings, the rotated hit
// test under the pointer, the clock, and the story fragments of an attempt and of the guard.
#include "minigames/key_ring.h"

#include <cmath>
#include <cstdio>

#include "common/game_state.h"
#include "common/preferences.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "script/layers.h"
#include "script/scenario.h"
#include "script/variables.h"

KeyRecord KeyRecords[kKeyCount];
KeyRingScene g_keyRing;

namespace {

// Rows of the three-state pictures, as texture v: the thirds are 21.333 and 42.666 sixty-fourths.
constexpr float kThird = 21.333f / 64.0f;
constexpr float kTwoThirds = 42.666f / 64.0f;
constexpr int kCandidates = 12;

struct Vec {
    float x, y;
};

float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

Vec Midpoint(const ScreenVertex& a, const ScreenVertex& b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// A zero-length vector stays zero: the pointer's box has no height.
Vec UnitFrom(Vec from, Vec to) {
    const Vec d = {to.x - from.x, to.y - from.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length == 0.0f) return {0.0f, 0.0f};
    return {d.x / length, d.y / length};
}

struct Box {
    Vec centre, u, w;  // u pairs with the half height, w with the half width
    float h, s;
};

Box BoxOf(const SizedQuad* q) {
    const ScreenVertex* v = q->quad.v;
    Box b;
    b.centre = Midpoint(v[0], v[2]);
    b.u = UnitFrom(b.centre, Midpoint(v[0], v[1]));
    b.w = UnitFrom(b.centre, Midpoint(v[1], v[2]));
    b.h = q->halfHeight;
    b.s = q->halfWidth;
    return b;
}

// Whether the axis separates the boxes; the box that owns it counts with its plain extent.
bool Separates(Vec t, Vec axis, float own, const Box& other) {
    return std::fabs(Dot(t, axis)) >= own + std::fabs(other.h * Dot(other.u, axis)) +
                                          std::fabs(other.s * Dot(other.w, axis));
}

// The fan of one ring: keys 3 to 15 degrees apart, centred on straight down.
void ArrangeRing(int ring) {
    int32_t angle[kKeysPerRing];
    angle[0] = 0;
    for (int k = 0; k < kKeysPerRing - 1; ++k) angle[k + 1] = angle[k] + int32_t(NextRandom() % 13u) + 3;
    const int32_t base = 90 - angle[kKeysPerRing - 1] / 2;
    for (int k = 0; k < kKeysPerRing; ++k) {
        KeyRecord& key = KeyRecords[ring * kKeysPerRing + k];
        SetSizedQuad(&key.box, 0, 0, 180, 10, 0, 0, 64, 21.333f);
        const int32_t theta = angle[k] + base;
        RotateQuad(&key.box.quad, float(theta));
        // Hang the bar's first corner on a circle of radius 80 around the ring's centre.
        const double radians = theta * M_PI / 180.0;
        const float x0 = key.box.quad.v[0].x, y0 = key.box.quad.v[0].y;
        TranslateQuad(&key.box.quad, float(100.0 + 80.0 * std::cos(radians) - x0),
                      float(100.0 + 80.0 * std::sin(radians) - y0), 0.0f);
    }
}

void ChooseKeys() {
    int32_t c[kCandidates];
    for (int j = 0; j < kCandidates; ++j) {
        bool repeated;
        do {
            c[j] = int32_t(NextRandom() % 45u);
            repeated = false;
            for (int i = 0; i < j; ++i) repeated = repeated || c[i] == c[j];
        } while (repeated);
    }
    // A suspect on the first ring opens the lock three times less often than one elsewhere.
    int right = 0;
    for (int j = 0; j < kCandidates; ++j) {
        const uint32_t r = NextRandom();
        if (c[j] < 15 ? r % 15u == 0 : r % 5u == 0) {
            right = j;
            break;
        }
    }
    for (int j = 0; j < kCandidates; ++j) KeyRecords[c[j]].kind = j == right ? 2 : 1;
}

}  // namespace

bool OverlapBoxes(const SizedQuad* a, const SizedQuad* b) {
    const Box A = BoxOf(a), B = BoxOf(b);
    const Vec t = {A.centre.x - B.centre.x, A.centre.y - B.centre.y};
    if (Separates(t, A.u, A.h, B)) return false;
    if (Separates(t, A.w, A.s, B)) return false;
    if (Separates(t, B.u, B.h, A)) return false;
    if (Separates(t, B.w, B.s, A)) return false;
    return true;
}

void PrepareKeyRing() {
    SetQuad(&g_keyRing.ring, 255, 0, 0, 200, 200, 0, 0, 64, 64);
    SetQuad(&g_keyRing.icons[0], 255, 70, 100, 198, 228, 0, 0, 64, 21.333f);
    SetQuad(&g_keyRing.icons[1], 255, 70, 240, 198, 368, 0, 0, 64, 21.333f);
    SetQuad(&g_keyRing.icons[2], 255, 70, 380, 198, 508, 0, 0, 64, 21.333f);
    for (KeyRecord& key : KeyRecords) key.kind = 0;
    for (int ring = 0; ring < kKeyRings; ++ring) ArrangeRing(ring);
    TranslateQuad(&g_keyRing.ring, 400, 100, 0);
    for (KeyRecord& key : KeyRecords) TranslateQuad(&key.box.quad, 400, 100, 0);
    ChooseKeys();
    g_keyRing.currentRing = 0;
    g_keyRing.started = 0;
}

void KeyRingFrame() {
    if (!g_keyRing.started) {
        // Coming back after a wrong key keeps the clock running.
        g_keyRing.startTime = g_frameStartTime;
        g_keyRing.started = 1;
    }

    bool found = false;
    const int ring = g_keyRing.currentRing;
    if (ring >= 0 && ring < kKeyRings) {
        for (int k = 0; k < kKeysPerRing; ++k) {
            KeyRecord& key = KeyRecords[ring * kKeysPerRing + k];
            if (!found && OverlapBoxes(&key.box, &g_input.pointQuad)) {
                if (key.kind != 0)
                    SetQuadRows(&key.box.quad, kTwoThirds, 1.0f);
                else
                    SetQuadRows(&key.box.quad, kThird, kTwoThirds);
                if (key.hoverSound) PlayEffect(kSoundKeyHover);
                key.hoverSound = 0;
                if (LeftPressed()) {
                    PlayEffect(kSoundKeyTried);
                    if (key.kind == 2) EVariables[kVarRightKey] = 1;
                    RunScriptFragment(kScriptKeyTried);
                }
                // Only the first key under the pointer reacts; keys lying over it show plain.
                found = true;
            } else {
                SetQuadRows(&key.box.quad, 0.0f, kThird);
                key.hoverSound = 1;
            }
        }
    }

    for (int i = 0; i < kKeyRings; ++i) {
        Quad& icon = g_keyRing.icons[i];
        if (HitTest(&g_input.pointQuad.quad, &icon)) {
            SetQuadRows(&icon, kThird, kTwoThirds);
            if (LeftPressed()) {
                g_keyRing.currentRing = i;
                PlayEffect(kSoundRingChosen);
            }
        } else if (i == g_keyRing.currentRing) {
            SetQuadRows(&icon, kTwoThirds, 1.0f);
        } else {
            SetQuadRows(&icon, 0.0f, kThird);
        }
    }

    // Last, so running out of time wins over a key tried in the same frame.
    if (g_frameStartTime - g_keyRing.startTime > kKeyRingTimeLimitMs) RunScriptFragment(kScriptKeyTimeOut);
}

namespace {

// The assist's clock: the seconds left on a plate at the top right (red in the last ten), and
// a bar that shortens.
constexpr PlatRect kClockPlace = {620, 16, 780, 56};
constexpr uint32_t kClockUrgentMs = 10000;  // the last ten seconds show red

void DrawTimeLeft() {
    const uint32_t elapsed = g_keyRing.started ? g_frameStartTime - g_keyRing.startTime : 0;
    const uint32_t left = elapsed >= kKeyRingTimeLimitMs ? 0 : kKeyRingTimeLimitMs - elapsed;
    const PlatRect& r = kClockPlace;
    Quad q;
    SetQuad(&q, 120, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 64, 64);
    DrawQuad(BlackTex, &q);
    const float bar = float(r.right - r.left - 16) * float(left) / float(kKeyRingTimeLimitMs);
    const uint32_t colour = left <= kClockUrgentMs ? 0xFFFF8060u : 0xFFFFF6DCu;
    SetQuad(&q, 200, float(r.left + 8), float(r.bottom - 7), float(r.left + 8) + bar, float(r.bottom - 4), 0, 0, 64, 64);
    DrawQuad(WhiteTex, &q);
    char text[64];
    std::snprintf(text, sizeof text, kTextKeyRingTimeLeft, int((left + 999) / 1000));
    DrawText(MediumFont, text, -1, r.left, r.top, r.right, r.bottom - 6, kFormatCentredLine, colour);
}

}  // namespace

void DrawKeyRing() {
    DrawQuad(MiniGame2Tex[0], &ForePage().quad);
    DrawQuad(MiniGame2Tex[1], &g_keyRing.ring);
    for (const Quad& icon : g_keyRing.icons) DrawQuad(MiniGame2Tex[2], &icon);
    DrawCaption(2, false);
    if (g_preferences.assist) DrawTimeLeft();
    const int ring = g_keyRing.currentRing;
    if (ring < 0 || ring >= kKeyRings) return;
    for (int k = 0; k < kKeysPerRing; ++k) DrawQuad(MiniGame2Tex[3], &KeyRecords[ring * kKeysPerRing + k].box.quad);
}

// key_ring.h -- the second escape scene: three rings of fifteen keys, one of which opens the
// lock, against a 40-second clock.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

constexpr int kKeyRings = 3;
constexpr int kKeysPerRing = 15;
constexpr int kKeyCount = kKeyRings * kKeysPerRing;
constexpr uint32_t kKeyRingTimeLimitMs = 40000;

// Key n = ring * 15 + position.
struct KeyRecord {
    SizedQuad box;       // a 180 x 10 bar hanging from the ring, rotated
    int32_t kind;        // 0 plain, 1 a key Turi suspects, 2 the one that opens the lock
    uint8_t hoverSound;  // set while the pointer is off, so the next arrival sounds once
};
extern KeyRecord KeyRecords[kKeyCount];

struct KeyRingScene {
    Quad ring;                // the ring picture, (400, 100) - (600, 300)
    Quad icons[kKeyRings];    // the ring buttons on the left
    int32_t currentRing;      // the ring whose keys show and react
    uint8_t started;          // the clock runs from the first frame of the first attempt
    uint32_t startTime;       // g_frameStartTime of that frame
};
// Made by PrepareKeyRing and kept across attempts until the next preparation.
extern KeyRingScene g_keyRing;

// Arranges the rings, the suspected keys and the right key from the random generator.
void PrepareKeyRing();
// One frame: hover, trying a key, choosing a ring, and the time limit.
void KeyRingFrame();
// Separating-axis test of two rectangles that may be rotated; touching counts as apart.
bool OverlapBoxes(const SizedQuad* a, const SizedQuad* b);
void DrawKeyRing();

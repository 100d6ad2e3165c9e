// preferences.cpp -- the preferences screen: choice buttons, sliders, the keyboard's focus, the
// sample line typing at the chosen speed, and the sample sound of a volume.
#include "screens/preferences.h"

#include <cstdio>

#include "audio/sound.h"
#include "common/game_state.h"
#include "common/preferences.h"
#include "common/texts.h"
#include "gfx/button.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/input_state.h"
#include "screens/startup.h"
#include "script/reading.h"

PreferencesScreenRecord g_preferencesScreen;

namespace {

// Rows' tops, and the shelf around each that takes its clicks.
const int kRowTop[kRowBack] = {120, 172, 224, 276, 328, 380};
constexpr int kShelfLeft = 40, kShelfRight = 760;

// The choice buttons: their row, their left edge, the value each stands for.
struct Choice {
    int32_t row;
    int left;
    int32_t value;
};
const Choice kChoices[kPreferenceChoices] = {
    {kRowTextSpeed, 232, 1}, {kRowTextSpeed, 352, 2}, {kRowTextSpeed, 472, 4}, {kRowTextSpeed, 592, 0},
    {kRowSkip, 232, 0},      {kRowSkip, 352, 1},      {kRowAssist, 232, 0},    {kRowAssist, 352, 1},
};
constexpr int kChoiceWidth = 112, kChoiceHeight = 32;

// Sliders: the knob's centre runs from x 248 to 568; presses count over the whole groove.
constexpr int kKnobLeftmost = 248, kKnobTravel = 320, kKnobHalfWidth = 12;
constexpr int kGrooveLeft = 236, kGrooveRight = 580;
constexpr int kPlaqueLeft = 600, kPlaqueRight = 704;
constexpr int32_t kAutoStepMs = 100, kVolumeStep = 5;

constexpr PlatRect kBackPlace = {520, 40, 752, 88};
constexpr PlatRect kSampleText = {64, 476, 736, 508};

// Held Left or Right repeats after a third of a second, then every third frame.
constexpr int32_t kRepeatDelayFrames = 20, kRepeatEveryFrames = 3;
// A volume slider dragged plays its sample at most this often.
constexpr uint32_t kSampleSoundEveryMs = 200;

bool IsSlider(int32_t row) { return row == kRowAutoWait || row == kRowMusic || row == kRowEffects; }

PreferenceKey KeyOf(int32_t row) {
    switch (row) {
        case kRowTextSpeed: return kPrefTextSpeed;
        case kRowAutoWait: return kPrefAutoWait;
        case kRowMusic: return kPrefMusicVolume;
        case kRowEffects: return kPrefEffectVolume;
        case kRowSkip: return kPrefSkipUnread;
        case kRowAssist: return kPrefAssist;
        default: return kPreferenceCount;
    }
}

// Where a slider stands, 0 (left) to 1 (right).
float SliderPlace(int32_t row) {
    const int32_t v = PreferenceValue(KeyOf(row));
    if (row == kRowAutoWait) return float(v - kAutoWaitMin) / float(kAutoWaitMax - kAutoWaitMin);
    return float(v) / 100.0f;
}

int32_t SliderValueAt(int32_t row, float f) {
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    if (row == kRowAutoWait) {
        const int32_t steps = (kAutoWaitMax - kAutoWaitMin) / kAutoStepMs;
        return kAutoWaitMin + int32_t(f * float(steps) + 0.5f) * kAutoStepMs;
    }
    return int32_t(f * 100.0f + 0.5f);
}

int KnobCentre(int32_t row) { return kKnobLeftmost + int(SliderPlace(row) * float(kKnobTravel) + 0.5f); }

bool PointerIn(int left, int top, int right, int bottom) {
    Quad box;
    SetQuad(&box, 255, float(left), float(top), float(right), float(bottom), 0, 0, 64, 64);
    return HitTest(&g_input.pointQuad.quad, &box);
}

bool PointerOnChoice(int i) {
    const Choice& c = kChoices[i];
    const int top = kRowTop[c.row];
    return PointerIn(c.left, top, c.left + kChoiceWidth, top + kChoiceHeight);
}

int32_t SampleLength() {
    int32_t n = 0;
    for (const char* p = kTextPreferencesSample; *p; ++p) {
        if (uint8_t(*p) >= 0x80 && p[1]) ++p;
        ++n;
    }
    return n;
}

// Bytes of the sample line that its first n characters take.
int SampleBytes(int32_t n) {
    const char* p = kTextPreferencesSample;
    for (int32_t i = 0; i < n && *p; ++i) p += (uint8_t(*p) >= 0x80 && p[1]) ? 2 : 1;
    return int(p - kTextPreferencesSample);
}

void RestartSample() {
    g_preferencesScreen.sampleShown = 0;
    g_preferencesScreen.sampleWholeAt = g_frameStartTime;
}

// A value takes effect in the same frame; the file is written once the hand lets go.
void Change(int32_t row, int32_t value) {
    PreferencesScreenRecord& s = g_preferencesScreen;
    const PreferenceKey key = KeyOf(row);
    if (key == kPreferenceCount || PreferenceValue(key) == value || !SetPreference(key, value)) return;
    s.unsaved |= 1u << key;
    if (row == kRowTextSpeed) RestartSample();
    if (row == kRowMusic || row == kRowEffects) {
        ApplySoundVolumes();
        // Heard at the volume just chosen, but not sixty times a second while dragging.
        if (!s.soundPlayed || g_frameStartTime - s.lastSoundAt >= kSampleSoundEveryMs) {
            PlayVolumeSample(kSoundClick, row == kRowMusic);
            s.soundPlayed = 1;
            s.lastSoundAt = g_frameStartTime;
        }
    }
}

void SaveChanged() {
    PreferencesScreenRecord& s = g_preferencesScreen;
    for (int k = 0; k < kPreferenceCount; ++k) {
        if (!(s.unsaved & (1u << k))) continue;
        // A file that cannot be written leaves the choice to this run alone.
        SavePreference(PreferenceKey(k));
    }
    s.unsaved = 0;
}

void Leave() {
    PreferencesScreenRecord& s = g_preferencesScreen;
    s.dragging = -1;
    SaveChanged();
    PlayEffect(kSoundReturn);
    g_frameNo = s.returnMode;
}

// The next or previous choice of a choice row (round from the last to the first when asked),
// or a step of a slider.
void StepValue(int32_t row, int direction, bool round) {
    if (IsSlider(row)) {
        const int32_t step = row == kRowAutoWait ? kAutoStepMs : kVolumeStep;
        const int32_t low = row == kRowAutoWait ? kAutoWaitMin : 0;
        const int32_t high = row == kRowAutoWait ? kAutoWaitMax : 100;
        int32_t v = PreferenceValue(KeyOf(row)) + direction * step;
        if (v < low) v = low;
        if (v > high) v = high;
        Change(row, v);
        return;
    }
    int first = -1, count = 0, current = -1;
    for (int i = 0; i < kPreferenceChoices; ++i) {
        if (kChoices[i].row != row) continue;
        if (first < 0) first = i;
        if (kChoices[i].value == PreferenceValue(KeyOf(row))) current = i - first;
        ++count;
    }
    if (first < 0) return;
    int next = current < 0 ? 0 : current + direction;
    if (round) next = (next + count) % count;
    if (next < 0 || next >= count) return;
    Change(row, kChoices[first + next].value);
    PlayEffect(kSoundClick);
}

void MouseStep() {
    PreferencesScreenRecord& s = g_preferencesScreen;
    // A press anywhere on a row's shelf brings the keyboard there too.
    for (int32_t row = 0; row < kRowBack; ++row)
        if (LeftPressed() && PointerIn(kShelfLeft, kRowTop[row] - 6, kShelfRight, kRowTop[row] + 38)) s.focus = row;
    for (int i = 0; i < kPreferenceChoices; ++i) {
        if (!PointerOnChoice(i)) {
            s.choiceOutside[i] = 1;
            continue;
        }
        if (s.choiceOutside[i]) PlayEffect(kSoundHover);
        s.choiceOutside[i] = 0;
        if (LeftPressed()) {
            s.focus = kChoices[i].row;
            PlayEffect(kSoundClick);
            Change(kChoices[i].row, kChoices[i].value);
        }
    }
    for (int32_t row = kRowAutoWait; row <= kRowEffects; ++row) {
        const int top = kRowTop[row];
        if (LeftPressed() && PointerIn(kGrooveLeft, top, kGrooveRight, top + 32)) {
            s.dragging = row;
            s.focus = row;
        }
    }
    if (s.dragging >= 0) {
        if (g_input.leftDown)
            Change(s.dragging, SliderValueAt(s.dragging, float(g_input.pointerX - kKnobLeftmost) / float(kKnobTravel)));
        else
            s.dragging = -1;
    }
}

void KeyStep() {
    PreferencesScreenRecord& s = g_preferencesScreen;
    if (KeyPressed(kKeyArrowUp) && s.focus > 0) s.focus -= 1;
    if (KeyPressed(kKeyArrowDown) && s.focus < kRowBack) s.focus += 1;
    const bool left = (g_input.keys[kKeyArrowLeft] & 0x80) != 0, right = (g_input.keys[kKeyArrowRight] & 0x80) != 0;
    int direction = 0;
    if (KeyPressed(kKeyArrowLeft)) direction = -1;
    else if (KeyPressed(kKeyArrowRight)) direction = 1;
    if (direction != 0) {
        s.keyHeldFrames = 0;
    } else if (left != right) {
        s.keyHeldFrames += 1;
        const int32_t past = s.keyHeldFrames - kRepeatDelayFrames;
        if (past >= 0 && past % kRepeatEveryFrames == 0 && IsSlider(s.focus)) direction = left ? -1 : 1;
    }
    if (direction != 0 && s.focus != kRowBack) StepValue(s.focus, direction, false);
    // Enter takes the next choice of a row (round again from the first), or goes back.
    if (KeyPressed(kKeyReturn)) {
        if (s.focus == kRowBack) {
            Leave();
            return;
        }
        if (!IsSlider(s.focus)) StepValue(s.focus, 1, true);
    }
    // Escape quits the game: BackSpace and the key that opened the screen go back.
    if (KeyPressed(kKeyBackspace) || KeyPressed(kKeyP)) Leave();
}

void SampleStep() {
    PreferencesScreenRecord& s = g_preferencesScreen;
    const int32_t total = SampleLength();
    if (s.sampleShown < total) {
        const int32_t speed = g_preferences.textSpeed;
        s.sampleShown = speed <= 0 ? total : s.sampleShown + speed;
        if (s.sampleShown >= total) {
            s.sampleShown = total;
            s.sampleWholeAt = g_frameStartTime;
        }
        return;
    }
    // Whole, it stays as long as auto would wait on it, then types again.
    if (g_frameStartTime - s.sampleWholeAt >= AutoDelayMillis(total)) RestartSample();
}

void DrawChoice(int i) {
    const Choice& c = kChoices[i];
    const int top = kRowTop[c.row];
    int state = 0;
    if (PreferenceValue(KeyOf(c.row)) == c.value) state = 2;
    else if (PointerOnChoice(i)) state = 1;
    Quad q;
    SetQuad(&q, 255, float(c.left), float(top), float(c.left + kChoiceWidth), float(top + kChoiceHeight),
            64.0f * float(i) / kPreferenceChoices, 64.0f * float(state) / 3.0f, 64.0f * float(i + 1) / kPreferenceChoices,
            64.0f * float(state + 1) / 3.0f);
    DrawQuad(PreferencesPicture(kPicPrefOptions), &q);
}

void DrawSlider(int32_t row) {
    const int top = kRowTop[row];
    const int cx = KnobCentre(row);
    const bool lit = g_preferencesScreen.dragging == row ||
                     (g_preferencesScreen.dragging < 0 && PointerIn(cx - kKnobHalfWidth, top, cx + kKnobHalfWidth, top + 32));
    Quad q;
    SetQuad(&q, 255, float(cx - kKnobHalfWidth), float(top), float(cx + kKnobHalfWidth), float(top + 32), 0,
            lit ? 32.0f : 0.0f, 64, lit ? 64.0f : 32.0f);
    DrawQuad(PreferencesPicture(kPicPrefKnob), &q);
    char value[32];
    const int32_t v = PreferenceValue(KeyOf(row));
    if (row == kRowAutoWait) std::snprintf(value, sizeof value, kTextSecondsValue, int(v / 1000), int(v % 1000 / 100));
    else std::snprintf(value, sizeof value, "%d%%", int(v));
    DrawText(Font20, value, -1, kPlaqueLeft, top, kPlaqueRight, top + 32, kFormatCentredLine, 0xFFE8D4A8u);
}

}  // namespace

void OpenPreferences(uint8_t returnMode) {
    // From the title the screen may come before the title finished loading what it needs.
    FinishStartUp();
    PreferencesScreenRecord& s = g_preferencesScreen;
    s.returnMode = returnMode;
    s.focus = kRowTextSpeed;
    s.dragging = -1;
    s.keyHeldFrames = 0;
    s.soundPlayed = 0;
    s.backHover = 0;
    for (uint8_t& f : s.choiceOutside) f = 0;
    SetQuad(&s.back, 255, float(kBackPlace.left), float(kBackPlace.top), float(kBackPlace.right),
            float(kBackPlace.bottom), 0, 0, 64, 64);
    SetQuadRows(&s.back, kBackButtonFrames.normal0, kBackButtonFrames.normal1);
    RestartSample();
    g_frameNo = ModePreferences;
}

void PreferencesFrame() {
    PreferencesScreenRecord& s = g_preferencesScreen;
    if (ButtonStep(&s.back, &s.backHover, kBackButtonFrames)) {
        Leave();
        return;
    }
    MouseStep();
    KeyStep();
    if (g_frameNo != ModePreferences) return;
    SampleStep();
    const bool keyHeld = ((g_input.keys[kKeyArrowLeft] | g_input.keys[kKeyArrowRight]) & 0x80) != 0;
    if (s.dragging < 0 && !keyHeld) SaveChanged();
}

void SaveChangedPreferences() { SaveChanged(); }

void DrawPreferences() {
    const PreferencesScreenRecord& s = g_preferencesScreen;
    Quad q;
    SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    PlatTexture* background = PreferencesPicture(kPicPrefBackground);
    DrawQuad(background ? background : BlackTex, &q);
    for (int i = 0; i < kPreferenceChoices; ++i) DrawChoice(i);
    for (int32_t row = kRowAutoWait; row <= kRowEffects; ++row) DrawSlider(row);
    if (s.focus >= 0 && s.focus < kRowBack) {
        const int top = kRowTop[s.focus];
        SetQuad(&q, 255, 48, float(top + 8), 64, float(top + 24), 0, 0, 64, 64);
        DrawQuad(PreferencesPicture(kPicPrefFocus), &q);
    }
    Quad back = s.back;
    if (s.focus == kRowBack) SetQuadRows(&back, kBackButtonFrames.hover0, kBackButtonFrames.hover1);
    DrawQuad(ReturnButtonTex, &back);
    const int bytes = SampleBytes(s.sampleShown);
    const PlatRect& r = kSampleText;
    DrawText(MessageFont, kTextPreferencesSample, bytes, r.left + 2, r.top + 2, r.right + 2, r.bottom + 2,
             kFormatMessage, 0xFF000000u);
    DrawText(MessageFont, kTextPreferencesSample, bytes, r.left, r.top, r.right, r.bottom, kFormatMessage,
             0xFFFFFFFFu);
}

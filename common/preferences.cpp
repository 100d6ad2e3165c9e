// preferences.cpp -- the preferences record and its lines in the settings file.
#include "common/preferences.h"

#include "platform/platform.h"

// The same values as each entry's fallback in kEntries, in the field order of Preferences.
Preferences g_preferences = {1, kAutoWaitDefault, 100, 100, 0, 0};

namespace {

// Ties a settings-file name to a pointer-to-member, so one loop can read or write any field of
// g_preferences.
struct PreferenceEntry {
    const char* name;
    int32_t Preferences::*field;
    int32_t fallback;
};

// Indexed by PreferenceKey, so the entries must stay in the enum's order.
const PreferenceEntry kEntries[kPreferenceCount] = {
    {"text_speed", &Preferences::textSpeed, 1},
    {"auto_wait_ms", &Preferences::autoWaitMs, kAutoWaitDefault},
    {"music_volume", &Preferences::musicVolume, 100},
    {"effect_volume", &Preferences::effectVolume, 100},
    {"skip_unread", &Preferences::skipUnread, 0},
    {"assist", &Preferences::assist, 0},
};

// Guards every array lookup: a key out of range gives an empty name, a default of 0 and a value of
// 0.
bool ValidKey(PreferenceKey key) { return key >= 0 && key < kPreferenceCount; }

}  // namespace

const char* PreferenceName(PreferenceKey key) { return ValidKey(key) ? kEntries[key].name : ""; }

int32_t PreferenceDefault(PreferenceKey key) { return ValidKey(key) ? kEntries[key].fallback : 0; }

bool PreferenceValid(PreferenceKey key, int32_t value) {
    switch (key) {
        // 3 is refused: only 0, 1, 2 and 4 are speeds.
        case kPrefTextSpeed: return value == 0 || value == 1 || value == 2 || value == 4;
        case kPrefAutoWait: return value >= kAutoWaitMin && value <= kAutoWaitMax;
        case kPrefMusicVolume:
        case kPrefEffectVolume: return value >= 0 && value <= 100;
        case kPrefSkipUnread:
        case kPrefAssist: return value == 0 || value == 1;
        default: return false;
    }
}

int32_t PreferenceValue(PreferenceKey key) { return ValidKey(key) ? g_preferences.*kEntries[key].field : 0; }

void LoadPreferences() {
    for (int k = 0; k < kPreferenceCount; ++k) {
        const PreferenceEntry& e = kEntries[k];
        // An auto_wait_ms of 100 is below kAutoWaitMin (400), so the record gets 1200 instead.
        const int value = PlatSettingInt(e.name, e.fallback);
        // Not clamped: a value we cannot make sense of is no preference at all.
        g_preferences.*e.field = PreferenceValid(PreferenceKey(k), value) ? value : e.fallback;
    }
}

bool SetPreference(PreferenceKey key, int32_t value) {
    // No ValidKey here: PreferenceValid already refuses every key outside the enum's six.
    if (!PreferenceValid(key, value)) return false;
    g_preferences.*kEntries[key].field = value;
    return true;
}

bool SavePreference(PreferenceKey key) {
    if (!ValidKey(key)) return false;
    // Saves what the record holds, so SetPreference must come first.
    return PlatSetSettingInt(kEntries[key].name, PreferenceValue(key));
}

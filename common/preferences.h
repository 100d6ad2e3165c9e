// preferences.h -- the player's preferences: how fast text types, the auto-advance pace, the
// music and effect volumes, what skip passes and the escape scenes' assists. Read from the
// settings file once at start-up and changed by the preferences screen; everything else
// reads this record, never the file.
#pragma once

#include <cstdint>

struct Preferences {
    int32_t textSpeed;     // characters a frame: 1, 2 or 4; 0 shows each page whole at once
    int32_t autoWaitMs;    // auto-advance's wait at a click wait, before its per-character part
    int32_t musicVolume;   // percent of the music's own loudness
    int32_t effectVolume;  // percent of every other sound's, the footsteps included
    int32_t skipUnread;    // 1: skip passes pages not read yet as well
    int32_t assist;        // 1: the escape scenes show their clock, gauge and captions
};
// Owned here: the defaults (the game as it always played) until LoadPreferences reads the file.
extern Preferences g_preferences;

enum PreferenceKey : int {
    kPrefTextSpeed,
    kPrefAutoWait,
    kPrefMusicVolume,
    kPrefEffectVolume,
    kPrefSkipUnread,
    kPrefAssist,
    kPreferenceCount
};

constexpr int32_t kAutoWaitMin = 400;
constexpr int32_t kAutoWaitMax = 4000;
constexpr int32_t kAutoWaitDefault = 1200;

// Reads every preference from the settings file. A value that is not one its key takes (out of
// range, not a number, a file that cannot be read) gives that key's default; the file is
// left as it is.
void LoadPreferences();
// The key's name in the settings file.
const char* PreferenceName(PreferenceKey key);
bool PreferenceValid(PreferenceKey key, int32_t value);
int32_t PreferenceDefault(PreferenceKey key);
int32_t PreferenceValue(PreferenceKey key);
// Changes the record at once; false (nothing changed) for a value the key does not take.
bool SetPreference(PreferenceKey key, int32_t value);
// Writes the key's value as the record holds it into the settings file, keeping every other
// line. False when it could not be written: the choice then lasts until the game ends.
bool SavePreference(PreferenceKey key);

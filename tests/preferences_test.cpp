// The preferences below the screen: what the settings file gives each key (whatever is in
// it), what a change writes, the text speeds of the stepper and the auto-advance pace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/preferences.h"
#include "platform/platform.h"
#include "script/reading.h"
#include "tests/script_fixture.h"

namespace {

// A settings folder of the test's own; the record back as it was afterwards.
class PreferencesFile : public InTempConfigHome {
protected:
    void SetUp() override {
        InTempConfigHome::SetUp();
        saved_ = g_preferences;
    }
    void TearDown() override {
        g_preferences = saved_;
        InTempConfigHome::TearDown();
    }
    // The record as "text auto music effects skip assist".
    static std::string Record() {
        const Preferences& p = g_preferences;
        return std::to_string(p.textSpeed) + " " + std::to_string(p.autoWaitMs) + " " + std::to_string(p.musicVolume) +
               " " + std::to_string(p.effectVolume) + " " + std::to_string(p.skipUnread) + " " +
               std::to_string(p.assist);
    }
    Preferences saved_{};
};

const char kDefaults[] = "1 1200 100 100 0 0";

TEST_F(PreferencesFile, EachKeyReadsItsValueOrItsOwnDefault) {
    const struct {
        const char* text;
        const char* record;
    } cases[] = {
        {"", kDefaults},
        {"text_speed = 4\nauto_wait_ms = 400\nmusic_volume = 0\neffect_volume = 55\nskip_unread = 1\nassist = 1\n",
         "4 400 0 55 1 1"},
        {"text_speed = 0\nauto_wait_ms = 4000\nmusic_volume = 100\n", "0 4000 100 100 0 0"},
        // Out of range is not clamped: that key alone falls back, the others keep theirs.
        {"text_speed = 3\nauto_wait_ms = 399\nmusic_volume = 101\neffect_volume = -1\nskip_unread = 2\nassist = -1\n",
         kDefaults},
        {"text_speed = 2\nauto_wait_ms = 4001\nmusic_volume = 30\n", "2 1200 30 100 0 0"},
        {"music_volume = loud\neffect_volume = 40%\nassist = 1\n", "1 1200 100 100 0 1"},
        {"music_volume = 20\nmusic_volume = 70\n", "1 1200 70 100 0 0"},  // the last line counts
        {"# text_speed = 4\nMUSIC_VOLUME = 5\n[audio]\nfullscreen = 1\n", kDefaults},
    };
    for (const auto& c : cases) {
        g_preferences = saved_;
        g_preferences.assist = 1;  // a value the file must replace
        Write(c.text);
        LoadPreferences();
        EXPECT_EQ(Record(), c.record) << c.text;
    }
    // Nothing to read: a folder in the file's place, a file far too big to be settings.
    unlink(file_.c_str());
    mkdir(file_.c_str(), 0700);
    g_preferences.musicVolume = 3;
    LoadPreferences();
    EXPECT_EQ(Record(), kDefaults);
    EXPECT_FALSE(SavePreference(kPrefMusicVolume));  // and nothing is written over it
    rmdir(file_.c_str());
    std::string huge;
    while (huge.size() < 1024 * 1024) huge += "music_volume = 10\n";
    Write(huge);
    LoadPreferences();
    EXPECT_EQ(Record(), kDefaults);
}

TEST_F(PreferencesFile, AChangeWritesItsKeyAndLeavesEveryOtherLineAsItWas) {
    Write("# mine\nfullscreen = 1\ntext_speed = 3\nmusic_volume = 999\nauto = 1\n");
    LoadPreferences();
    EXPECT_EQ(g_preferences.musicVolume, 100);
    EXPECT_FALSE(SetPreference(kPrefMusicVolume, 101));
    EXPECT_FALSE(SetPreference(kPrefTextSpeed, 3));
    EXPECT_EQ(Record(), kDefaults);
    ASSERT_TRUE(SetPreference(kPrefEffectVolume, 35));
    ASSERT_TRUE(SavePreference(kPrefEffectVolume));
    // The out-of-range lines stay until their own setting is changed.
    EXPECT_EQ(Read(), "# mine\nfullscreen = 1\ntext_speed = 3\nmusic_volume = 999\nauto = 1\neffect_volume = 35\n");
    ASSERT_TRUE(SetPreference(kPrefMusicVolume, 60));
    ASSERT_TRUE(SavePreference(kPrefMusicVolume));
    EXPECT_EQ(Read(), "# mine\nfullscreen = 1\ntext_speed = 3\nmusic_volume = 60\nauto = 1\neffect_volume = 35\n");
    LoadPreferences();
    EXPECT_EQ(Record(), "1 1200 60 35 0 0");
}

TEST_F(PreferencesFile, AutoWaitsTheBaseAndACharacterScaledWithIt) {
    const struct {
        int32_t base, characters;
        uint32_t millis;
    } cases[] = {
        {1200, 0, 1200}, {1200, 5, 1400}, {2400, 5, 2800}, {400, 4, 453}, {4000, 28, 7733}, {1200, -3, 1200},
    };
    for (const auto& c : cases) {
        g_preferences.autoWaitMs = c.base;
        EXPECT_EQ(AutoDelayMillis(c.characters), c.millis) << c.base << " " << c.characters;
    }
}

// The stepper at each speed: characters a frame, the tags between them stepped in the same
// frame, a click wait and a new page still stops, and one step a frame by default.
class TextSpeed : public ScriptTest {
protected:
    void TearDown() override { g_preferences.textSpeed = 1; }
    std::vector<std::string> Frames(int32_t speed, const char* utf8, int frames) {
        g_preferences.textSpeed = speed;
        StartText(Sjis(utf8));
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            ScriptFrame();
            shown.push_back(Shown() + (ScriptRunning ? "" : "|"));
        }
        return shown;
    }
};

TEST_F(TextSpeed, CharactersAFrameWithTheTagsBetweenThem) {
    const char* page = "あい[eval exp=\"e.5 = 1\"]うえお[l]かき[ct]くけ[l]";
    const struct {
        int32_t speed;
        std::vector<const char*> frames;  // what shows after each frame; | once it waits
    } cases[] = {
        {1, {"あ", "あい", "あい", "あいう", "あいうえ", "あいうえお", "あいうえお|"}},
        {2, {"あい", "あいうえ", "あいうえお|", "あいうえお|"}},
        {4, {"あいうえ", "あいうえお|"}},
        {0, {"あいうえお|", "あいうえお|"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> got = Frames(c.speed, page, int(c.frames.size()));
        for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(got[i], Sjis(c.frames[i])) << c.speed << " frame " << i;
    }
    // At 2 the tag after the second character ran in the first frame.
    Frames(2, page, 1);
    EXPECT_EQ(EVariables[5], 1);
}

TEST_F(TextSpeed, APageTurnWaitsForTheNextFrameAndAWholePageIsBounded) {
    // [ct] empties the window; the next page starts a frame later, at any speed.
    std::vector<std::string> got = Frames(0, "あい[ct]うえ[l]", 3);
    EXPECT_EQ(got[0], "");
    EXPECT_EQ(got[1], Sjis("うえ|"));
    got = Frames(4, "あい[ct]うえ[l]", 2);
    EXPECT_EQ(got[0], "");
    EXPECT_EQ(got[1], Sjis("うえ|"));
    // A page that never waits and never ends stands at its end; a frame stays bounded.
    std::string text = "\xe3\x81\x82";
    for (int i = 0; i < 1500; ++i) text += "a";
    got = Frames(0, text.c_str(), 2);
    EXPECT_EQ(got[0], Sjis("あ"));
    EXPECT_EQ(PageIndex, g_pageLength);
    EXPECT_EQ(got[1], Sjis("あ"));
    // A transition holds the text as before.
    got = Frames(0, "あ[trans time=500]い[l]", 2);
    EXPECT_EQ(got[0], Sjis("あ"));
    EXPECT_EQ(ScriptWaiting, 1);
}

}  // namespace

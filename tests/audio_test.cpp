// The audio engine: slots and batches, music against effects, stops, paths, mute, a missing
// device, and what really reaches the speakers (SDL's disk driver).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "common/preferences.h"
#include "platform/plat_audio.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

constexpr int kRate = 44100;

// A 16-bit mono WAV of a sine tone.
std::vector<uint8_t> MakeToneWav(double hz, int ms, double amplitude) {
    const uint32_t frames = uint32_t(uint64_t(kRate) * ms / 1000);
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        put16(uint16_t(int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / kRate)))));
    return b;
}

struct BatchFile {
    int number;
    const char* name;
    bool loops;
    bool title;
};
const BatchFile kShipped[] = {
    {0, "op.wav", true, true},          {1, "adv.wav", true, true},
    {2, "game1.wav", true, true},       {30, "click.wav", false, true},
    {31, "start.wav", false, true},     {70, "startright.wav", false, true},
    {71, "delete.wav", false, true},    {73, "load.wav", false, true},
    {74, "save.wav", false, true},      {75, "return.wav", false, true},
    {76, "advmnhover.wav", false, true}, {40, "step0.wav", true, false},
    {41, "step1.wav", true, false},     {42, "step2.wav", true, false},
    {43, "step3.wav", true, false},     {44, "step4.wav", true, false},
    {45, "keycorrect.wav", false, false}, {46, "lock.wav", false, false},
    {48, "openbox.wav", false, false},  {49, "door.wav", false, false},
    {50, "chain1.wav", false, false},   {51, "keycorrect2.wav", false, false},
    {52, "chain2.wav", false, false},   {53, "breath.wav", true, false},
    {77, "stadvselect.wav", false, false}, {78, "gameover.wav", false, false},
};

std::string Utf8Box(int index) { return PlatMessageBoxAt(index); }

// A game folder of short tones under every shipped name, entered for the test; the engine is
// started on the given driver and the clock is the scripted one.
class Sound : public InTempGameFolder {
protected:
    void SetUp() override { Start("dummy"); }
    void Start(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        PlatSetScripted(true);
        now_ = 100000;
        PlatSetScriptedClock(now_);
        ASSERT_TRUE(mkdir("Sound", 0755) == 0 || errno == EEXIST);  // started again by a test
        for (const BatchFile& f : kShipped) {
            // The one-shots last 500 ms; the loops are whole cycles so they join cleanly.
            WriteTestFile(std::string("Sound/") + f.name, MakeToneWav(f.loops ? 440 : 1000, 500, 0.25));
        }
        g_masterVolume = 0;
        g_bgmNo = -1;
        boxes_ = PlatMessageBoxCount();
        initOk_ = InitSound();
        ClearSoundEvents();
    }
    void TearDown() override {
        ReleaseSounds();
        CloseSound();
        ClearSoundEvents();
        unsetenv("SDL_AUDIODRIVER");
        PlatSetScripted(false);
    }
    void Advance(uint32_t ms) {
        now_ += ms;
        PlatSetScriptedClock(now_);
    }
    int Channels(int number) { return PlatSoundChannels(g_pSegment[number]); }
    int NewBoxes() { return PlatMessageBoxCount() - boxes_; }

    uint32_t now_ = 0;
    int boxes_ = 0;
    bool initOk_ = false;
};

TEST_F(Sound, BatchesFillTheirSlotsWithTheirLoopingFlags) {
    ASSERT_TRUE(initOk_);
    // Game paths keep the case rules: a name that differs only in case is still found.
    ASSERT_EQ(rename("Sound/op.wav", "Sound/OP.WAV"), 0);
    LoadTitleSounds();
    for (const BatchFile& f : kShipped) {
        EXPECT_EQ(g_pSegment[f.number] != nullptr, f.title) << f.name;
        if (f.title) {
            EXPECT_EQ(g_soundLoops[f.number], f.loops ? 1 : 0) << f.name;
        }
    }
    LoadStorySounds();
    int loaded = 0;
    for (int n = 0; n < kSoundSlots; ++n) loaded += g_pSegment[n] != nullptr;
    EXPECT_EQ(loaded, 26);
    for (const BatchFile& f : kShipped) {
        ASSERT_NE(g_pSegment[f.number], nullptr) << f.name;
        EXPECT_EQ(g_soundLoops[f.number], f.loops ? 1 : 0) << f.name;
    }
    EXPECT_EQ(g_pSegment[47], nullptr);
    EXPECT_EQ(g_pSegment[79], nullptr);
    EXPECT_EQ(NewBoxes(), 0);
}

TEST_F(Sound, EffectsOverlapOverTheMusicAndEndWithTheirLength) {
    LoadTitleSounds();
    PlayMusic(0);
    PlayEffect(30);
    Advance(100);
    PlayEffect(30);
    EXPECT_EQ(CountSounding(30), 2);
    EXPECT_EQ(Channels(30), 2);  // the mixer really plays both
    EXPECT_EQ(CurrentMusic(), 0);
    ASSERT_EQ(g_soundEventCount, 3);
    EXPECT_EQ(g_soundEvents[0].kind, SoundMusicStarted);
    EXPECT_EQ(g_soundEvents[1].kind, SoundPlayed);
    EXPECT_EQ(g_soundEvents[2].number, 30);
    Advance(450);  // the first click (500 ms) is over, the second is not
    EXPECT_EQ(CountSounding(30), 1);
    Advance(100);
    EXPECT_EQ(CountSounding(30), 0);
    Advance(3600000);  // music loops without end
    EXPECT_EQ(CurrentMusic(), 0);
}

TEST_F(Sound, NewMusicReplacesTheOldAndTheTitleThemeIsNotRecorded) {
    LoadTitleSounds();
    PlayMusic(2);
    PlayMusic(1);
    EXPECT_EQ(g_bgmNo, 1);
    EXPECT_EQ(CurrentMusic(), 1);
    EXPECT_EQ(CountSounding(2), 0);
    EXPECT_EQ(Channels(2), 0);
    EXPECT_EQ(Channels(1), 1);
    // The same music again starts over rather than doubling.
    PlayMusic(1);
    EXPECT_EQ(Channels(1), 1);
    StartMusic(0);
    EXPECT_EQ(g_bgmNo, 1);
    EXPECT_EQ(CurrentMusic(), 0);
    // Music the slot cannot give leaves what plays; the script's number is still kept.
    PlayMusic(5);
    EXPECT_EQ(g_bgmNo, 5);
    EXPECT_EQ(CurrentMusic(), 0);
}

TEST_F(Sound, StopSoundStopsEveryInstanceOfThatSoundOnly) {
    LoadTitleSounds();
    LoadStorySounds();
    PlayMusic(1);
    PlayEffect(53);
    PlayEffect(53);
    PlayEffect(30);
    ClearSoundEvents();
    StopSound(53);
    EXPECT_EQ(CountSounding(53), 0);
    EXPECT_EQ(Channels(53), 0);
    EXPECT_EQ(CountSounding(30), 1);
    EXPECT_EQ(CurrentMusic(), 1);
    StopSound(53);  // nothing left to stop: no second event
    ASSERT_EQ(g_soundEventCount, 1);
    EXPECT_EQ(g_soundEvents[0].kind, SoundStopped);
    EXPECT_EQ(g_soundEvents[0].number, 53);
    // Music is stopped by its number like any sound.
    StopOnPerformance(1);
    EXPECT_EQ(CurrentMusic(), -1);

    PlayMusic(2);
    PlayOnPath(40, 0);
    StopAllSounds();
    EXPECT_EQ(CurrentMusic(), -1);
    EXPECT_EQ(CountSounding(30), 0);
    EXPECT_EQ(CountSounding(40), 0);
    EXPECT_EQ(Channels(30) + Channels(2) + Channels(40), 0);
    EXPECT_EQ(g_bgmNo, 2);
}

TEST_F(Sound, PathsCarryTheirOwnVolumeChangedWithoutRestarting) {
    LoadStorySounds();
    for (int i = 0; i < kExtraPaths; ++i) EXPECT_EQ(g_pathVolume[i], 0);
    SetPathVolume(2, -1800);
    PlayOnPath(42, 2);
    PlayOnPath(43, 3);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[42]), 0.126, 0.008);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[43]), 1.0, 0.001);
    ASSERT_EQ(g_soundEventCount, 2);
    EXPECT_EQ(g_soundEvents[0].path, 2);
    ClearSoundEvents();
    const struct {
        int32_t volume;
        double gain;
    } steps[] = {{-1200, 0.251}, {-600, 0.501}, {0, 1.0}, {35, 1.0}, {-9600, 0.0}};
    for (const auto& s : steps) {
        Advance(16);
        SetPathVolume(2, s.volume);
        EXPECT_EQ(g_pathVolume[2], s.volume);
        EXPECT_NEAR(PlatSoundGain(g_pSegment[42]), s.gain, 0.008) << s.volume;
    }
    EXPECT_EQ(Channels(42), 1);
    EXPECT_EQ(g_soundEventCount, 0);  // no restart
    EXPECT_NEAR(PlatSoundGain(g_pSegment[43]), 1.0, 0.001);
    // Paths outside 0..4 are ignored.
    PlayOnPath(44, 5);
    PlayOnPath(44, -1);
    SetPathVolume(5, -100);
    EXPECT_EQ(CountSounding(44), 0);
}

TEST_F(Sound, MuteSilencesAndUnmuteRestoresTheStartUpVolume) {
    LoadTitleSounds();
    PlayMusic(0);
    EXPECT_EQ(g_savedMasterVolume, 0);
    EXPECT_FALSE(ToggleSoundMute());
    EXPECT_EQ(g_soundMuted, 1);
    EXPECT_EQ(g_masterVolume, kSilentVolume);
    EXPECT_EQ(PlatMasterGain(), 0.0f);
    PlayEffect(30);  // started while muted: sounds, silently
    EXPECT_EQ(CountSounding(30), 1);
    EXPECT_TRUE(ToggleSoundMute());
    EXPECT_EQ(g_soundMuted, 0);
    EXPECT_EQ(g_masterVolume, 0);
    EXPECT_EQ(PlatMasterGain(), 1.0f);
    EXPECT_EQ(CurrentMusic(), 0);
}

// The player's volumes scale the game's own: the music, the effects, the footsteps' paths
// (their loudness relative to each other kept), at once for what already plays; mute is over all.
TEST_F(Sound, PlayerVolumesScaleMusicEffectsAndPathsAtOnce) {
    const Preferences saved = g_preferences;
    LoadTitleSounds();
    LoadStorySounds();
    PlayMusic(1);
    PlayEffect(53);
    SetPathVolume(0, -1800);
    PlayOnPath(40, 0);
    PlayOnPath(41, 1);
    g_preferences.musicVolume = 50;
    g_preferences.effectVolume = 40;
    ClearSoundEvents();
    ApplySoundVolumes();
    EXPECT_EQ(g_soundEventCount, 0);  // nothing restarted
    EXPECT_NEAR(PlatSoundGain(g_pSegment[1]), 0.5, 0.008);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[53]), 0.4, 0.008);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[40]), 0.126 * 0.4, 0.008);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[41]), 0.4, 0.008);
    // A path's volume changed later, and sounds started now, take the player's share too.
    SetPathVolume(0, -600);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[40]), 0.501 * 0.4, 0.008);
    PlayEffect(30);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[30]), 0.4, 0.008);
    StopSound(30);
    PlayVolumeSample(30, true);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[30]), 0.5, 0.008);
    g_preferences.musicVolume = 0;
    ApplySoundVolumes();
    EXPECT_EQ(PlatSoundGain(g_pSegment[30]), 0.0f);  // the sample follows the music's volume
    EXPECT_EQ(PlatSoundGain(g_pSegment[1]), 0.0f);
    EXPECT_EQ(CurrentMusic(), 1);  // silent, still playing
    // Mute silences everything and unmuting keeps the player's volumes.
    g_preferences.musicVolume = 80;
    ApplySoundVolumes();
    ToggleSoundMute();
    EXPECT_EQ(PlatMasterGain(), 0.0f);
    ToggleSoundMute();
    EXPECT_EQ(PlatMasterGain(), 1.0f);
    EXPECT_NEAR(PlatSoundGain(g_pSegment[1]), 0.8, 0.008);
    g_preferences = saved;
}

TEST_F(Sound, NumbersOutsideTheTableAndEmptySlotsAreIgnored) {
    LoadTitleSounds();
    for (int n : {-1, 96, 1000, 47, 79}) {
        PlayEffect(n);
        StopSound(n);
        StopOnPerformance(n);
        PlayOnPath(n, 0);
        EXPECT_EQ(CountSounding(n), 0);
    }
    PlayMusic(200);
    PlayMusic(-5);
    EXPECT_EQ(g_bgmNo, -1);
    EXPECT_FALSE(LoadSound(96, ".\\Sound\\click.wav"));
    EXPECT_FALSE(LoadSound(-1, ".\\Sound\\click.wav"));
    EXPECT_EQ(g_soundEventCount, 0);
    EXPECT_EQ(NewBoxes(), 0);
}

TEST_F(Sound, AFailedLoadSaysSoAndLeavesTheSlotEmpty) {
    ASSERT_TRUE(LoadSound(30, ".\\Sound\\click.wav"));
    PlayEffect(30);
    WriteTestFile("Sound/broken.wav", {'R', 'I', 'F', 'F', 0, 0});
    for (const char* path : {".\\Sound\\missing.wav", ".\\Sound\\broken.wav"}) {
        const int before = PlatMessageBoxCount();
        EXPECT_FALSE(LoadSound(30, path));
        ASSERT_EQ(PlatMessageBoxCount(), before + 1);
        EXPECT_EQ(Utf8Box(before), u8"ERROR\tMIDIファイルのロードに失敗");
        EXPECT_EQ(g_pSegment[30], nullptr);
        EXPECT_EQ(CountSounding(30), 0);  // the old sound went with its slot
    }
    PlayEffect(30);
    EXPECT_EQ(CountSounding(30), 0);
}

TEST_F(Sound, AMissingTitleMusicIsReportedOnce) {
    // The title loads its music first and the rest of its batch a frame later.
    ASSERT_EQ(remove("Sound/op.wav"), 0);
    const int before = PlatMessageBoxCount();
    LoadTitleMusic();
    LoadTitleSounds();
    EXPECT_EQ(PlatMessageBoxCount(), before + 1);
    EXPECT_EQ(g_pSegment[0], nullptr);
    EXPECT_NE(g_pSegment[1], nullptr);
}

TEST_F(Sound, WithoutADeviceStartUpSaysSoOnceAndEverythingStaysSilent) {
    TearDown();
    Start("no-such-driver");
    EXPECT_FALSE(initOk_);
    ASSERT_EQ(NewBoxes(), 1);
    EXPECT_EQ(Utf8Box(PlatMessageBoxCount() - 1), u8"ERROR\tDirectMusicPerformance8オブジェクトの作成に失敗");
    EXPECT_FALSE(PlatAudioReady());
    LoadTitleSounds();
    LoadStorySounds();
    EXPECT_FALSE(LoadSound(30, ".\\Sound\\click.wav"));
    PlayMusic(1);
    StartMusic(0);
    PlayEffect(30);
    PlayOnPath(40, 0);
    SetPathVolume(0, -1800);
    StopSound(30);
    StopOnPerformance(40);
    StopAllSounds();
    EXPECT_FALSE(ToggleSoundMute());  // the flag still follows the menu
    EXPECT_TRUE(ToggleSoundMute());
    EXPECT_EQ(g_bgmNo, 1);
    EXPECT_EQ(CurrentMusic(), -1);
    EXPECT_EQ(CountSounding(30), 0);
    EXPECT_EQ(g_pSegment[0], nullptr);
    EXPECT_TRUE(ReleaseSounds());
    EXPECT_TRUE(CloseSound());
    EXPECT_TRUE(CloseSound());
    EXPECT_EQ(NewBoxes(), 1);
}

TEST_F(Sound, AWorkingDirectoryLongerThan259BytesIsReported) {
    ReleaseSounds();
    CloseSound();
    std::string deep = dir_;
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    const int before = PlatMessageBoxCount();
    EXPECT_FALSE(InitSound());
    ASSERT_EQ(PlatMessageBoxCount(), before + 1);
    EXPECT_EQ(Utf8Box(before), u8"ERROR\tCurrentDirectoryの取得に失敗");
}

// ---- the mixed output, through SDL's disk driver ------------------------------------------

// The device is mono: a frame of the mixed output is one 16-bit sample.
constexpr size_t kFrameBytes = 2;

// Amplitude (full scale 1) of one frequency in raw 16-bit mono.
double ToneLevel(const std::vector<uint8_t>& raw, size_t firstFrame, size_t frames, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < frames; ++i) {
        const size_t at = (firstFrame + i) * kFrameBytes;
        const double x = int16_t(raw[at] | (raw[at + 1] << 8)) / 32768.0;
        re += x * std::cos(2 * M_PI * hz * double(i) / kRate);
        im += x * std::sin(2 * M_PI * hz * double(i) / kRate);
    }
    return 2 * std::sqrt(re * re + im * im) / double(frames);
}

bool AllZero(const std::vector<uint8_t>& raw, size_t firstFrame, size_t frames) {
    for (size_t i = firstFrame * kFrameBytes; i < (firstFrame + frames) * kFrameBytes; ++i)
        if (raw[i]) return false;
    return true;
}

class MixedOutput : public Sound {
protected:
    void SetUp() override {
        out_ = dir_ + "/out.raw";
        setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
        Start("disk");
    }
    void TearDown() override {
        Sound::TearDown();
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // How many frames the device has written so far.
    size_t Written() {
        struct stat st;
        return stat(out_.c_str(), &st) == 0 ? size_t(st.st_size) / kFrameBytes : 0;
    }
    std::string out_;
};

TEST_F(MixedOutput, MusicAndAnEffectAreHeardTogetherThenMuteSilencesBoth) {
    ASSERT_TRUE(initOk_);
    // 440 Hz music and a 1000 Hz effect, each at a quarter of full scale.
    WriteTestFile("Sound/op.wav", MakeToneWav(440, 1000, 0.25));
    WriteTestFile("Sound/click.wav", MakeToneWav(1000, 3000, 0.25));
    WriteTestFile("Sound/step0.wav", MakeToneWav(1000, 1000, 0.25));
    LoadTitleSounds();
    LoadStorySounds();
    const auto phase = [&]() {
        usleep(400000);
        return Written();
    };
    // Loading takes its time (more so under sanitizers): the music starts where the file is now.
    const size_t start = Written();
    StartMusic(0);
    const size_t a = phase();
    PlayEffect(30);
    const size_t b = phase();
    ToggleSoundMute();
    const size_t c = phase();
    ToggleSoundMute();
    StopAllSounds();
    SetPathVolume(0, -1800);
    PlayOnPath(40, 0);
    const size_t d = phase();
    SetPathVolume(0, 0);
    const size_t e = phase();
    ReleaseSounds();
    CloseSound();
    const std::vector<uint8_t> raw = ReadTestFile(out_);
    ASSERT_GE(raw.size() / kFrameBytes, e);

    // Judge 100 ms windows well inside each phase: the file lags its buffers a little.
    const size_t margin = kRate / 10, window = kRate / 10;
    const size_t starts[] = {start + margin, a + margin, b + margin, c + margin, d + margin};
    const size_t ends[] = {a, b, c, d, e};
    for (int i = 0; i < 5; ++i) ASSERT_LE(starts[i] + window + margin, ends[i]) << "phase " << i << " too short";

    EXPECT_NEAR(ToneLevel(raw, starts[0], window, 440), 0.25, 0.02);
    EXPECT_LT(ToneLevel(raw, starts[0], window, 1000), 0.01);
    EXPECT_NEAR(ToneLevel(raw, starts[1], window, 440), 0.25, 0.02);
    EXPECT_NEAR(ToneLevel(raw, starts[1], window, 1000), 0.25, 0.02);
    EXPECT_TRUE(AllZero(raw, starts[2], window));
    EXPECT_NEAR(ToneLevel(raw, starts[3], window, 1000), 0.25 * 0.126, 0.006);
    EXPECT_LT(ToneLevel(raw, starts[3], window, 440), 0.005);
    EXPECT_NEAR(ToneLevel(raw, starts[4], window, 1000), 0.25, 0.02);
}

}  // namespace

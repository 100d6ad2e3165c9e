// Tests of the sound recipe synthesiser and of the game's shipped recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/synth_engine.h"

namespace {

// A loop whose notes ring across the end: the tails must wrap into the start.
const char kLoopRecipe[] =
    "tempo 120\n"
    "bars 1\n"
    "loop\n"
    "reverb 0.4 0.8\n"
    "voice pad\n"
    "  osc saw 1\n"
    "  unison 3 10\n"
    "  filter lowpass 1200\n"
    "  env 0.2 0.3 0.8 1.5\n"
    "  echo 0.3 0.5 0.5\n"
    "  notes A3+E4:1 C4 D4 E4:0.5 G4:0.5\n"
    "end\n"
    "voice hiss\n"
    "  wave noise\n"
    "  filter bandpass 2000 1\n"
    "  env 0.001 0.05 0 0.05\n"
    "  volume 0.3\n"
    "  notes x:0.5 x8\n"
    "end\n";

// Renders a recipe the test expects to be valid, under the file name "t.txt"; a refusal is
// reported with the synthesiser's error text, but whatever `s` holds is still returned, so the
// caller's own size or content checks fail as well.
SynthSound Render(const std::string& text) {
    SynthSound s;
    std::string error;
    EXPECT_TRUE(SynthesiseRecipe(text, "t.txt", &s, &error)) << error;
    return s;
}

// Largest absolute sample value, or 0 for an empty vector; widening to int before std::abs lets
// -32768 count as 32768.
int PeakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// The jump from the last sample back to the first must look like the steps beside it
// (a sound may well be loud at the seam, but it must not leap there).
void ExpectSeamless(const std::vector<int16_t>& s, const std::string& what) {
    // Eight samples are read from each end, so more than 16 keeps the two windows from
    // overlapping.
    ASSERT_GT(s.size(), 16u);
    const size_t n = s.size();
    int nearby = 0;
    // `nearby` becomes the largest step among the first seven and the last seven neighbouring
    // pairs; the int16 values promote to int, so the differences cannot overflow.
    for (size_t i = 1; i < 8; ++i) {
        nearby = std::max(nearby, std::abs(s[i] - s[i - 1]));
        nearby = std::max(nearby, std::abs(s[n - i] - s[n - i - 1]));
    }
    int seam = std::abs(s[n - 1] - s[0]);
    // Example: if the largest nearby step is 100, the seam may jump by up to 202; the +2 lets a
    // nearly silent edge, where `nearby` is 0, still pass.
    EXPECT_LE(seam, 2 * nearby + 2) << what << ": last " << s[n - 1] << ", first " << s[0];
}

// Reads `bytes` bytes at `at` as a little-endian unsigned number; 0x44 0xAC 0x00 0x00 gives 44100.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

TEST(SynthRecipe, ErrorsNameTheLine) {
    const std::string voice = "voice v\n  notes A4:1\nend\n";
    struct Case {
        std::string text;
        std::string prefix;  // "t.txt:LINE: "
        std::string words;   // part of the message
    } cases[] = {
        {"length 1\nvolume 2\n" + voice, "t.txt:2: ", "unknown setting"},
        {"length 1\nvoice v\n  wave sine\n  notes H4:1\nend\n", "t.txt:4: ", "bad note"},
        {"length 1\nvoice v\n  notes A4:1\n", "t.txt:2: ", "no 'end'"},
        {"length 1\nnotes A4:1\n", "t.txt:2: ", "outside a voice"},
        {"tempo 60\n# slow\nbars 40\n" + voice, "t.txt:3: ", "120 seconds"},
        {"length 500\n" + voice, "t.txt:1: ", "out of range"},
        {"length 1\nvoice v\n  notes 30000:1\nend\n", "t.txt:3: ", "frequency"},
        {"length 1\nvoice v\n  notes A4:0.5 B4 C5\nend\n", "t.txt:3: ", "after the end"},
        {"length 1\nvoice v\n  notes A4:1 x1000\nend\n", "t.txt:3: ", "bad repeat"},
        {"length 1\nvoice v\n  notes A4:0.001@9\nend\n", "t.txt:3: ", "bad velocity"},
        {"length 1\nvoice v\n  env 0.1 0.1 2 0.1\nend\n", "t.txt:3: ", "out of range"},
        {"length 1\nvoice v\n  filter comb 300\nend\n", "t.txt:3: ", "unknown filter"},
        {"length 1\nvoice v\n  wave sine 1\nend\n", "t.txt:3: ", "wrong number"},
        {voice, "t.txt:0: ", "no length"},
        {"length 1\nvoice v\n  volume 0\n  notes A4:1\nend\n", "t.txt:0: ", "silence"},
    };
    for (const Case& c : cases) {
        SynthSound s;
        std::string error;
        EXPECT_FALSE(SynthesiseRecipe(c.text, "t.txt", &s, &error)) << c.text;
        // rfind from position 0 can only match at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(error.rfind(c.prefix, 0), 0u) << error << "\n--- for ---\n" << c.text;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

// 100 lines of 256 notes each make 25600 notes lasting 25.6 seconds, well inside the length of
// 100, so only the note count can be what refuses it.
TEST(SynthRecipe, TooManyNotesIsRefusedNotRendered) {
    std::string text = "length 100\nvoice v\n";
    for (int i = 0; i < 100; ++i) text += "  notes A4:0.001 x256\n";
    text += "end\n";
    SynthSound s;
    std::string error;
    EXPECT_FALSE(SynthesiseRecipe(text, "t.txt", &s, &error));
    EXPECT_NE(error.find("too many notes"), std::string::npos) << error;
}

// Besides the note name, `a` leans on D4 and the rest inheriting the 0.25 duration; `b` spells
// every frequency and duration out, and the tolerance of 2 absorbs rounding between the two forms.
TEST(SynthRecipe, NoteSyntax) {
    // Sharps are not comments, suffixes come in either order, durations carry over.
    SynthSound a = Render("length 1\nvoice v\n  notes C#4:0.25@0.5 D4 r E4@0.5:0.25 # tail\nend\n");
    SynthSound b = Render("length 1\nvoice v\n  notes 277.1826:0.25@0.5 293.6648:0.25 r:0.25 329.6276:0.25@0.5\nend\n");
    // A length of 1 second gives 44100 samples, which matches the 88200 samples the loop test
    // expects for 2 seconds.
    ASSERT_EQ(a.samples.size(), 44100u);
    ASSERT_EQ(a.samples.size(), b.samples.size());
    for (size_t i = 0; i < a.samples.size(); ++i) ASSERT_NEAR(a.samples[i], b.samples[i], 2) << i;
}

// Rendering must be deterministic, down to the encoded WAV bytes; adding a seed line must change
// the samples, since the hiss voice is noise.
TEST(SynthRecipe, SameRecipeSameSamples) {
    SynthSound a = Render(kLoopRecipe);
    SynthSound b = Render(kLoopRecipe);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(EncodeWav(a.samples, kSynthSampleRate), EncodeWav(b.samples, kSynthSampleRate));
    // The seed is what the noise depends on, not the run.
    SynthSound c = Render(std::string("seed 9\n") + kLoopRecipe);
    EXPECT_NE(a.samples, c.samples);
}

// One bar of 4 beats at tempo 120 lasts 2 seconds, which is 88200 samples.
TEST(SynthRecipe, LoopJoinsItsStart) {
    SynthSound s = Render(kLoopRecipe);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.samples.size(), 88200u);  // one bar of 4 beats at 120
    ExpectSeamless(s.samples, "loop");
    // The tails really did wrap: the start is not silent although no note starts with sound.
    EXPECT_GT(std::abs(s.samples[0]) + std::abs(s.samples[1]), 20);
}

// With a peak of -6 dB, the loudest sample should be 32767 × 10^(-0.3) ≈ 16422, within 2; the
// first and last samples must still be exactly 0.
TEST(SynthRecipe, OneShotStartsAndEndsSilent) {
    SynthSound s = Render("length 0.5\npeak -6\nvoice v\n  wave square\n  env 0 0 1 0\n  notes 200:0.5\nend\n");
    EXPECT_FALSE(s.loop);
    EXPECT_EQ(s.samples.front(), 0);
    EXPECT_EQ(s.samples.back(), 0);
    EXPECT_NEAR(PeakOf(s.samples), std::lround(32767 * std::pow(10.0, -6 / 20.0)), 2);
}

// Five 16-bit mono samples give 10 data bytes after the 44-byte header; the byte rate is 44100 ×
// 2, and -32768 is stored as 0x8000.
TEST(SynthWav, HeaderFields) {
    std::vector<int16_t> samples = {0, 1, -1, 32767, -32768};
    std::vector<uint8_t> b = EncodeWav(samples, 44100);
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(b, 16, 4), 16u);     // fmt size
    EXPECT_EQ(Le(b, 20, 2), 1u);      // PCM
    EXPECT_EQ(Le(b, 22, 2), 1u);      // mono
    EXPECT_EQ(Le(b, 24, 4), 44100u);  // sample rate
    EXPECT_EQ(Le(b, 28, 4), 88200u);  // byte rate
    EXPECT_EQ(Le(b, 32, 2), 2u);      // block align
    EXPECT_EQ(Le(b, 34, 2), 16u);     // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le(b, 40, 4), 10u);
    EXPECT_EQ(Le(b, 44 + 6, 2), 32767u);
    EXPECT_EQ(Le(b, 44 + 8, 2), 0x8000u);
}

// ---------------------------------------------------------------- shipped sounds

std::string SoundsDir() {
    // Built from the test source's own path as the compiler records it: two levels up from this
    // file, then assets/sounds.
    std::filesystem::path here(__FILE__);
    return (here.parent_path().parent_path() / "assets" / "sounds").string();
}

// The expected loop flag and the allowed duration range in seconds for one shipped recipe, whose
// name is its file stem.
struct ShippedSound {
    const char* name;
    bool loop;
    double minSeconds, maxSeconds;
};

// Each name here must have a matching .txt recipe, and NoStrayRecipes requires the reverse too.
const ShippedSound kShipped[] = {
    {"op", true, 20, 40},          {"adv", true, 20, 40},          {"game1", true, 20, 40},
    {"step0", true, 2, 12},        {"step1", true, 2, 12},         {"step2", true, 2, 12},
    {"step3", true, 2, 12},        {"step4", true, 2, 12},         {"breath", true, 2, 12},
    {"click", false, 0.05, 2},     {"start", false, 0.1, 2},       {"startright", false, 0.1, 2},
    {"delete", false, 0.1, 2},     {"load", false, 0.1, 2},        {"save", false, 0.1, 2},
    {"return", false, 0.1, 2},     {"advmnhover", false, 0.05, 2}, {"stadvselect", false, 0.1, 2},
    {"keycorrect", false, 0.1, 2}, {"keycorrect2", false, 0.1, 2}, {"lock", false, 0.1, 2},
    {"openbox", false, 0.1, 2},    {"door", false, 0.1, 2},        {"chain1", false, 0.1, 2},
    {"chain2", false, 0.1, 2},     {"gameover", false, 0.1, 2},
};

// Each recipe must synthesise, have the expected loop flag and duration, and peak between -20 and
// -2.5 dB; loops must join seamlessly, and one-shots must start and end on 0.
TEST(ShippedSounds, EveryRecipeRendersFitForUse) {
    for (const ShippedSound& want : kShipped) {
        SCOPED_TRACE(want.name);
        std::string path = SoundsDir() + "/" + want.name + ".txt";
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        SynthSound s;
        std::string error;
        ASSERT_TRUE(SynthesiseRecipe(text.str(), path, &s, &error)) << error;
        EXPECT_EQ(s.loop, want.loop);
        double seconds = static_cast<double>(s.samples.size()) / kSynthSampleRate;
        EXPECT_GE(seconds, want.minSeconds);
        EXPECT_LE(seconds, want.maxSeconds);
        // For example, a peak of 16422 gives about -6 dB; an all-silent sound gives log10(0),
        // which is minus infinity and fails the lower bound.
        double peakDb = 20 * std::log10(PeakOf(s.samples) / 32767.0);
        EXPECT_LE(peakDb, -2.5);  // headroom everywhere
        EXPECT_GE(peakDb, -20.0);  // and nothing inaudible
        if (want.loop) {
            ExpectSeamless(s.samples, want.name);
        } else {
            EXPECT_EQ(s.samples.front(), 0);
            EXPECT_EQ(s.samples.back(), 0);
        }
    }
}

// Only .txt files in the sounds folder are checked; each stem must appear in kShipped.
TEST(ShippedSounds, NoStrayRecipes) {
    // Every recipe becomes a file in the game folder; an unknown one is a typo.
    for (const auto& entry : std::filesystem::directory_iterator(SoundsDir())) {
        if (entry.path().extension() != ".txt") continue;
        std::string stem = entry.path().stem().string();
        bool known = std::any_of(std::begin(kShipped), std::end(kShipped),
                                 [&](const ShippedSound& s) { return stem == s.name; });
        EXPECT_TRUE(known) << stem;
    }
}

}  // namespace

// The built game folder: every picture and sound the game names is there, decodes, and has
// the shape the quads that draw it expect; looping sounds join their start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gfx/tis.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// One picture the game loads and the shape it must have; a 0 width or height skips that size
// check, while the state and frame counts are always checked by exact division, e.g. startBtn0 at
// 192 high splits into 3 states of 64.
struct PictureSpec {
    const char* name;  // file under CG, without .tis
    int width, height; // 0 = any (checked by the other fields)
    int states;        // vertical states the height divides into
    int frames;        // horizontal frames the width divides into
};

// Sizes follow the rectangles the screens draw them into (positions in SIZES.md).
const PictureSpec kPictures[] = {
    {u8"タイトル0", 800, 600, 1, 1},  {u8"タイトル1", 800, 600, 1, 1},
    {"startBtn0", 224, 192, 3, 1},     {"startBtn1", 224, 192, 3, 1},
    {"startBtn2", 248, 288, 4, 1},     {"loadSysBck", 800, 600, 1, 1},
    {"saveSysBck", 800, 600, 1, 1},    {"solSysBckBtn", 232, 144, 3, 1},
    {"solSysHvr", 192, 432, 3, 1},     {u8"ロード0", 800, 600, 1, 1},
    {u8"ロード1", 800, 600, 1, 1},     {u8"ロード2", 800, 600, 1, 1},
    {u8"ロード3", 800, 600, 1, 1},     {"advMn0", 800, 600, 1, 1},
    {"advMn1", 48, 60, 3, 1},          {"advMn2", 64, 60, 3, 1},
    {"advMn3", 64, 60, 3, 1},          {"advMn4", 88, 60, 3, 1},
    {"advMn5", 88, 60, 3, 1},          {"white", 0, 0, 1, 1},
    {"black", 0, 0, 1, 1},             {u8"テキスト背景", 0, 0, 1, 1},
    {"cursor", 16, 32, 1, 1},          {"click", 0, 32, 1, 11},
    {u8"選択背景", 0, 0, 1, 1},        {"slg1-0", 800, 600, 1, 1},
    {"slg2-0", 800, 600, 1, 1},        {"slg2-1", 200, 200, 1, 1},
    {"slg2-2", 0, 0, 3, 1},            {"slg2-3", 180, 30, 3, 1},
    {"slg3-0", 1600, 1200, 1, 1},      {"slg3-1", 1600, 1200, 1, 1},
    // The extras screen.
    {"extraSysBck", 800, 600, 1, 1},   {"extraThumb", 96, 216, 3, 1},
    {"extraLocked", 96, 72, 1, 1},     {"extraTrack", 756, 132, 3, 3},
    // The preferences screen, its buttons on the strip and the title, and the reading aids'.
    {"prefSysBck", 800, 600, 1, 1},    {"prefOpt", 896, 96, 3, 8},
    {"prefKnob", 24, 64, 2, 1},        {"prefFocus", 16, 16, 1, 1},
    {"advMn6", 56, 60, 3, 1},          {"advMn7", 56, 60, 3, 1},
    {"advMn8", 56, 60, 3, 1},          {"advMn9", 56, 60, 3, 1},
    {"startBtn3", 120, 120, 3, 1},
};

// QM_GAME_DIR is a build-time macro; the sound test reads files through it, while pictures go
// through the working directory.
std::string GameFile(const std::string& relative) { return std::string(QM_GAME_DIR) + "/" + relative; }

// Reads a picture the way the game does: through its Shift-JIS path from the game folder
// (the test's working directory).
bool ReadPicture(const std::string& utf8Name, int* w, int* h, std::string* why) {
    // The path is written with backslashes and converted to Shift-JIS, as the game passes it, so a
    // test failure also catches a name the game's loader could not find.
    const std::string path = Sjis((u8".\\CG\\" + utf8Name + ".tis").c_str());
    uint8_t* data = nullptr;
    size_t length = 0;
    // LoadTisFile reports a missing file; only after it succeeds is there data to decode and then
    // free, so FreeTisFile is reached on the success branch alone.
    bool ok = LoadTisFile(path.c_str(), &data, &length);
    if (!ok) *why = "missing";
    if (ok) {
        ok = PlatImageInfo(data, length, w, h);
        if (!ok) *why = "does not decode";
        FreeTisFile(data);
    }
    return ok;
}

// ASSERT stops at the first picture that cannot be read, since its size would be meaningless; the
// EXPECT checks go on so every wrong shape is listed.
TEST(Assets, EveryPictureTheGameNamesHasItsShape) {
    TempGameFolder game(TempGameFolder::kBuilt);
    for (const PictureSpec& p : kPictures) {
        int w = 0, h = 0;
        std::string why;
        ASSERT_TRUE(ReadPicture(p.name, &w, &h, &why)) << p.name << ": " << why;
        if (p.width) {
            EXPECT_EQ(w, p.width) << p.name;
        }
        if (p.height) {
            EXPECT_EQ(h, p.height) << p.name;
        }
        // With "click" at height 32 and width unchecked, the width must still be a multiple of 11
        // for its 11 frames.
        EXPECT_EQ(h % p.states, 0) << p.name << " height " << h << " into " << p.states << " states";
        EXPECT_EQ(w % p.frames, 0) << p.name << " width " << w << " into " << p.frames << " frames";
    }
}

TEST(Assets, BackgroundsAndCharacterPicturesFitTheirPlacements) {
    TempGameFolder game(TempGameFolder::kBuilt);
    std::vector<int> backgrounds;
    // Backgrounds 1 to 14 and 48 are checked; any other number is not required by this test.
    for (int i = 1; i <= 14; ++i) backgrounds.push_back(i);
    backgrounds.push_back(48);
    for (int n : backgrounds) {
        int w = 0, h = 0;
        std::string why, name = u8"背景" + std::to_string(n);
        ASSERT_TRUE(ReadPicture(name, &w, &h, &why)) << name << ": " << why;
        EXPECT_EQ(w, 800) << name;
        EXPECT_EQ(h, 600) << name;
    }
    for (int n = 0; n <= 4; ++n) {
        int w = 0, h = 0;
        std::string why, name = u8"立ち絵" + std::to_string(n);
        ASSERT_TRUE(ReadPicture(name, &w, &h, &why)) << name << ": " << why;
        // Standing on the bottom edge from top 0, and narrow enough for three placements.
        EXPECT_EQ(h, 600) << name;
        EXPECT_LE(w, 800) << name;
    }
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Walks the RIFF chunks from offset 12, taking the format from "fmt " and 16-bit samples from
// "data"; false for a short or wrongly tagged header, a chunk running past the end, or no format
// or samples.
bool ReadWav(const std::string& path, Wav* wav) {
    const std::vector<uint8_t> b = ReadTestFile(path);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= b.size()) {
        // The chunk size is little-endian; the top byte is widened first so the shift by 24 stays
        // unsigned.
        const uint32_t size = b[pos + 4] | b[pos + 5] << 8 | b[pos + 6] << 16 | uint32_t(b[pos + 7]) << 24;
        const uint8_t* body = b.data() + pos + 8;
        if (pos + 8 + size > b.size()) return false;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16) {
            wav->channels = body[2] | body[3] << 8;
            wav->rate = int(body[4] | body[5] << 8 | body[6] << 16 | uint32_t(body[7]) << 24);
            wav->bits = body[14] | body[15] << 8;
            haveFormat = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            // An odd data size loses its last byte, since samples are whole 16-bit values.
            wav->samples.resize(size / 2);
            std::memcpy(wav->samples.data(), body, wav->samples.size() * 2);
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        pos += 8 + size + (size & 1);
    }
    return haveFormat && !wav->samples.empty();
}

TEST(Assets, EverySoundIsThereAndLoopsJoinTheirStart) {
    const struct {
        const char* name;
        bool loops;
    } sounds[] = {{"op", true},          {"adv", true},          {"game1", true},       {"click", false},
                  {"start", false},      {"step0", true},        {"step1", true},       {"step2", true},
                  {"step3", true},       {"step4", true},        {"keycorrect", false}, {"lock", false},
                  {"openbox", false},    {"door", false},        {"chain1", false},     {"keycorrect2", false},
                  {"chain2", false},     {"breath", true},       {"startright", false}, {"delete", false},
                  {"load", false},       {"save", false},        {"return", false},     {"advmnhover", false},
                  {"stadvselect", false}, {"gameover", false}};
    for (const auto& s : sounds) {
        Wav wav;
        ASSERT_TRUE(ReadWav(GameFile(std::string("Sound/") + s.name + ".wav"), &wav)) << s.name;
        EXPECT_EQ(wav.rate, 44100) << s.name;
        EXPECT_EQ(wav.bits, 16) << s.name;
        // Samples are interleaved, so a stereo file of 1000 samples holds 500 frames.
        const size_t frames = wav.samples.size() / size_t(wav.channels);
        // The seam check below reads 64 frames from each end, so a shorter file would index out of
        // range.
        ASSERT_GT(frames, 100u) << s.name;
        for (int c = 0; c < wav.channels; ++c) {
            // The sample of frame i on channel c, widened to int so differences cannot wrap.
            auto at = [&](size_t i) { return int(wav.samples[i * size_t(wav.channels) + size_t(c)]); };
            if (s.loops) {
                // The jump across the seam is no bigger than the steps beside it.
                int nearby = 1;
                // nearby becomes the largest step among the first and last 63 steps, at least 1;
                // with a largest step of 300, the seam may jump up to 2 * 300 + 64 = 664.
                for (size_t i = 1; i < 64; ++i) {
                    nearby = std::max(nearby, std::abs(at(i) - at(i - 1)));
                    nearby = std::max(nearby, std::abs(at(frames - i) - at(frames - i - 1)));
                }
                EXPECT_LE(std::abs(at(0) - at(frames - 1)), 2 * nearby + 64) << s.name;
            } else {
                // One-shots start and stop at silence: no click.
                EXPECT_LE(std::abs(at(0)), 64) << s.name;
                // A sample within 64 of zero at either end counts as silence.
                EXPECT_LE(std::abs(at(frames - 1)), 64) << s.name;
            }
        }
    }
}

}  // namespace

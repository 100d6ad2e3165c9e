// Picture files: the 1,075-byte scramble, reading them whole, and game paths on this disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "gfx/tis.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// Each test runs in a fresh game folder with an empty CG, so the relative paths below land in it.
class TisFiles : public InTempGameFolder {};

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    // Bytes 3, 10, 17, ... wrapping modulo 256: neighbouring bytes differ, so a shifted or
    // unscrambled byte shows.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
    return v;
}

TEST_F(TisFiles, InvertsExactlyTheFirst1075Bytes) {
    // Lengths on both sides of the 1,075-byte boundary, plus an empty file and one well past it.
    for (size_t n : {size_t(0), size_t(1), size_t(1074), size_t(1075), size_t(1076), size_t(5000)}) {
        std::vector<uint8_t> plain = Pattern(n);
        std::vector<uint8_t> stored = plain;
        // The stored form: the first min(n, 1075) bytes are each replaced by 0xFF minus the byte.
        for (size_t i = 0; i < n && i < 1075; ++i) stored[i] = uint8_t(0xFF - stored[i]);
        WriteTestFile("CG/p.tis", stored);
        uint8_t* data = nullptr;
        // Preset to 99 so the check proves the loader writes the length, including 0 for an empty
        // file.
        size_t length = 99;
        ASSERT_TRUE(LoadTisFile(".\\CG\\p.tis", &data, &length)) << n;
        ASSERT_EQ(length, n);
        if (n > 0) EXPECT_EQ(std::memcmp(data, plain.data(), n), 0) << "length " << n;
        FreeTisFile(data);
    }
}

TEST_F(TisFiles, ScrambleIsItsOwnInverse) {
    std::vector<uint8_t> v = Pattern(3000), orig = v;
    InvertTisBytes(v.data(), v.size());
    EXPECT_NE(v, orig);
    // Byte 1075 is the first one the scramble leaves alone.
    EXPECT_EQ(v[1075], orig[1075]);
    InvertTisBytes(v.data(), v.size());
    EXPECT_EQ(v, orig);
}

TEST_F(TisFiles, MissingFileIsAFailureNotACrash) {
    // A dummy non-null pointer, so the test can see the loader reset it to null when the file is
    // missing.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    size_t length = 5;
    EXPECT_FALSE(LoadTisFile(".\\CG\\nothing.tis", &data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(LoadTisFile(".\\CG", &data, &length));  // a folder is not a picture
}

TEST_F(TisFiles, JapaneseNamesAndBackslashTrailBytes) {
    // ソ is 0x83 0x5C in code page 932: its second byte must not become a separator.
    WriteTestFile(u8"CG/背景3.tis", {1, 2, 3});
    WriteTestFile(u8"CG/ソ表.tis", {4, 5});
    uint8_t* data = nullptr;
    size_t length = 0;
    ASSERT_TRUE(LoadTisFile(Sjis(u8".\\CG\\背景3.tis").c_str(), &data, &length));
    EXPECT_EQ(length, 3u);
    FreeTisFile(data);
    ASSERT_TRUE(LoadTisFile(Sjis(u8".\\CG\\ソ表.tis").c_str(), &data, &length));
    EXPECT_EQ(length, 2u);
    FreeTisFile(data);
}

TEST_F(TisFiles, NamesAreFoundWhateverTheirLetterCase) {
    mkdir("Sound", 0755);
    WriteTestFile("Sound/Click.WAV", {9});
    WriteTestFile("Data.sav", {8});
    // Letter case differs in both folder and file names, and some paths lack the ".\" prefix.
    for (const char* path : {".\\sound\\click.wav", ".\\SOUND\\CLICK.wav", "DATA.sav", ".\\data.SAV"}) {
        FILE* f = PlatOpenGameFile(path, "rb");
        EXPECT_NE(f, nullptr) << path;
        if (f) std::fclose(f);
    }
    EXPECT_EQ(PlatOpenGameFile(".\\Sound\\other.wav", "rb"), nullptr);
}

TEST(Text, CodePage932RoundTripsWindowsCharacters) {
    // Backslash stays a backslash, the wave dash and NEC/IBM extensions convert.
    const char* samples[] = {u8"C:\\CG\\背景.tis", u8"～", u8"①Ⅲ", u8"髙﨑", u8"ベナとトゥリ"};
    for (const char* s : samples) {
        std::string sj = Sjis(s);
        ASSERT_FALSE(sj.empty()) << s;
        char back[256];
        ASSERT_GE(PlatSjisToUtf8(sj.data(), sj.size(), back, sizeof back), 0) << s;
        EXPECT_STREQ(back, s);
    }
    EXPECT_EQ(Sjis(u8"\\"), "\\");
    char out[8];
    EXPECT_LT(PlatSjisToUtf8("\x83", 1, out, sizeof out), 0);      // a lone lead byte
    EXPECT_LT(PlatUtf8ToSjis(u8"😀", 4, out, sizeof out), 0);      // not in code page 932
    // Eleven bytes cannot fit in an 8-byte buffer, so the conversion must fail instead.
    EXPECT_LT(PlatSjisToUtf8("abcdefghijk", 11, out, sizeof out), 0);  // never past the buffer
}

}  // namespace

// test_support.cpp -- small fixtures shared by the tests.
#include "tests/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::string MakeTempFolder() {
    char pattern[] = "/tmp/quellmark-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
}  // namespace

std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& argb) {
    // BITMAPV4 header with bit fields, so the alpha channel is kept.
    const uint32_t headerSize = 108, dataOffset = 14 + headerSize;
    const uint32_t dataSize = uint32_t(width * height * 4);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, dataOffset + dataSize);
    Put32(b, 0);
    Put32(b, dataOffset);
    Put32(b, headerSize);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(-height));  // top-down rows
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 3);  // BI_BITFIELDS
    Put32(b, dataSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0x00FF0000);
    Put32(b, 0x0000FF00);
    Put32(b, 0x000000FF);
    Put32(b, 0xFF000000);
    Put32(b, 0x73524742);  // 'sRGB'
    for (int i = 0; i < 48; ++i) b.push_back(0);
    for (uint32_t p : argb) Put32(b, p);
    return b;
}

#include <cstring>

#include "platform/platform.h"

std::string Sjis(const char* utf8) {
    char out[4096];
    int n = PlatUtf8ToSjis(utf8, std::strlen(utf8), out, sizeof out);
    return n < 0 ? std::string() : std::string(out, size_t(n));
}

void InTempGameFolder::SetUp() {
    ASSERT_NE(getcwd(oldDir_, sizeof oldDir_), nullptr);
    dir_ = MakeTempFolder();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    mkdir("CG", 0755);
}

void InTempGameFolder::TearDown() { ASSERT_EQ(chdir(oldDir_), 0); }

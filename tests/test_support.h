// test_support.h -- small fixtures shared by the tests: temporary folders and pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under the system's temporary folder, removed by the caller if wanted.
std::string MakeTempFolder();
void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadTestFile(const std::string& path);
// An uncompressed 32-bit BMP of the given ARGB pixels, rows top to bottom.
std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& argb);
// The code-page-932 bytes of a UTF-8 text, as the game's own strings hold them.
std::string Sjis(const char* utf8);

// Runs each test in a fresh temporary folder holding an empty CG folder, as a game folder
// would, and goes back to the previous working directory afterwards.
class InTempGameFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir_;
    char oldDir_[4096];
};

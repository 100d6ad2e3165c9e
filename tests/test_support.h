// test_support.h -- small fixtures shared by the tests: temporary folders and pictures.
#pragma once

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

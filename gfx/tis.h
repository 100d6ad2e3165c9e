// tis.h -- picture files: an ordinary image whose first 1,075 bytes are bit-inverted.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kTisScrambledBytes = 1075;
constexpr long kTisMaxBytes = 64L * 1024 * 1024;  // a bigger file is refused as if missing

// Inverts the scrambled head of a picture file in place; its own inverse, so the same call
// makes a .tis file from an image and an image from a .tis file.
void InvertTisBytes(uint8_t* data, size_t length);

// Reads the file at a code-page-932 game path (".\CG\cursor.tis") and unscrambles it.
// On success *data is a new[] buffer the caller frees with FreeTisFile right after making a
// texture from it; on failure (missing, unreadable or bigger than kTisMaxBytes) returns false with *data null.
bool LoadTisFile(const char* sjisPath, uint8_t** data, size_t* length);
void FreeTisFile(uint8_t* data);

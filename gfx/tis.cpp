// tis.cpp -- reading picture files whole and undoing their scramble.
#include "gfx/tis.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

void InvertTisBytes(uint8_t* data, size_t length) {
    const size_t n = length < kTisScrambledBytes ? length : kTisScrambledBytes;
    for (size_t i = 0; i < n; ++i) data[i] = uint8_t(~data[i]);
}

bool LoadTisFile(const char* sjisPath, uint8_t** data, size_t* length) {
    *data = nullptr;
    *length = 0;
    FILE* f = PlatOpenGameFile(sjisPath, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long n = ok ? std::ftell(f) : -1;
    // Far above any picture of ours: a bigger file is not one, and is reported as missing.
    ok = n >= 0 && n <= kTisMaxBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (!ok) {
        std::fclose(f);
        return false;
    }
    // One buffer is enough: the tail is already plain, only the head needs turning back.
    uint8_t* buffer = new uint8_t[size_t(n) + 1];
    size_t got = n > 0 ? std::fread(buffer, 1, size_t(n), f) : 0;
    std::fclose(f);
    if (got != size_t(n)) {
        delete[] buffer;
        return false;
    }
    InvertTisBytes(buffer, got);
    *data = buffer;
    *length = got;
    return true;
}

void FreeTisFile(uint8_t* data) { delete[] data; }

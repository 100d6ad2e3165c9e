// fuzz_picture.cpp -- arbitrary picture file bytes through the reader and the decoder.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/tis.h"
#include "platform/harness.h"
#include "platform/platform.h"

// Scripted mode and quiet message boxes are set once for the whole run, so a picture that fails to
// decode cannot stop the fuzzer on a dialog.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    // The input is taken as stored .tis bytes; it is copied first because the inversion works in
    // place.
    InvertTisBytes(file.data(), file.size());
    int w = 0, h = 0;
    // A texture is made only from bytes whose size the reader accepts, and it is released at once.
    if (PlatImageInfo(file.data(), file.size(), &w, &h)) {
        PlatTexture* t = PlatCreateTexture(file.data(), file.size());
        PlatReleaseTexture(t);
    }
    return 0;
}

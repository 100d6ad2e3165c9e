// fuzz_settings.cpp -- an arbitrary settings.ini read by the game's own look-ups and then
// rewritten by its own writer (auto-advance switched, as the A key does). Beyond not
// crashing: a refused write leaves the file as it was; an accepted one reads back, leaves
// every other setting as it read before and leaves nothing else in the folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_game.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "script/reading.h"

using fuzz_game::Fail;
using fuzz_game::FreshFolder;

namespace {

std::string s_folder, s_file;

// The keys the game reads, and two it does not know but must keep.
const char* const kOtherKeys[] = {"fullscreen", "window_width", "window_height", "volume", "x.y-z"};

std::string ReadAll() {
    std::string text;
    FILE* f = std::fopen(s_file.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}


// What the folder holds besides settings.ini (a temporary file left behind).
bool OnlyTheFile() {
    DIR* dir = opendir(s_folder.c_str());
    if (!dir) return false;
    bool only = true;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        only = only && (name == "." || name == ".." || name == "settings.ini");
    }
    closedir(dir);
    return only;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    const std::string root = FreshFolder("settings");
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    s_folder = root + "/quellmark";
    s_file = s_folder + "/settings.ini";
    if (mkdir(s_folder.c_str(), 0700) != 0) Fail("cannot make the settings folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(s_file.c_str(), "wb");
    if (!f) Fail("cannot write the input file");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::string before(reinterpret_cast<const char*>(data), size);

    // The game's reads: auto-advance at start-up, the window's size and fullscreen.
    LoadReadingSettings();
    const int autoOn = PlatSettingInt("auto", 0) != 0 ? 1 : 0;
    int others[sizeof kOtherKeys / sizeof *kOtherKeys];
    for (size_t i = 0; i < sizeof kOtherKeys / sizeof *kOtherKeys; ++i) others[i] = PlatSettingInt(kOtherKeys[i], -7);

    // The A key's write.
    const int wanted = autoOn ? 0 : 1;
    const bool written = PlatSetSettingInt("auto", wanted);
    if (!OnlyTheFile()) Fail("something besides settings.ini was left in the folder");
    if (!written) {
        if (ReadAll() != before) Fail("a refused write changed the file");
        return 0;
    }
    if (PlatSettingInt("auto", 7) != wanted) Fail("the value written does not read back");
    for (size_t i = 0; i < sizeof kOtherKeys / sizeof *kOtherKeys; ++i)
        if (PlatSettingInt(kOtherKeys[i], -7) != others[i]) Fail("writing one setting changed another");
    return 0;
}

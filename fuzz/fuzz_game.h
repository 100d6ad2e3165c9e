// fuzz_game.h -- what the fuzz targets share: folders of their own, a private copy of the
// built game folder to play in, and frames driven by a scripted clock, pointer and clicks.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/frame.h"
#include "platform/harness.h"

namespace fuzz_game {

// A property of the game that does not hold: said on one line (tests/fuzz.sh names each
// finding by it), then a crash for the fuzzer to keep the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::abort();
}

// The built game folder: QUELLMARK_FUZZ_GAME, else build/game of the source tree the target
// was built from (build-fuzz/fuzz/TARGET).
inline std::string BuiltGameFolder() {
    if (const char* dir = std::getenv("QUELLMARK_FUZZ_GAME")) return dir;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::string("build/game") : (exe.parent_path() / "../../build/game").lexically_normal().string();
}

// A fresh folder under $TMPDIR (tests/fuzz.sh gives each target its own), removed with all
// it holds when the process ends normally.
inline std::string FreshFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quellmark-fuzz-" + name + "-XXXXXX";
    if (!mkdtemp(dir.data())) Fail("cannot make a folder under $TMPDIR");
    static std::string s_dir;
    s_dir = dir;
    std::atexit([] {
        std::error_code e;
        std::filesystem::remove_all(s_dir, e);
    });
    return dir;
}

// Copies the built game folder into a fresh folder and enters it, so the game's saves and
// settings stay there.
inline void EnterGameCopy(const std::string& built) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(fs::path(built) / "Scenario", ec)) {
        std::fprintf(stderr, "fuzz: no built game in %s (build the game first, or set QUELLMARK_FUZZ_GAME)\n",
                     built.c_str());
        std::exit(2);
    }
    const std::string dir = FreshFolder("game");
    for (const char* sub : {"CG", "Scenario", "Sound"}) {
        fs::copy(fs::path(built) / sub, fs::path(dir) / sub, fs::copy_options::recursive, ec);
        if (ec) {
            std::fprintf(stderr, "fuzz: cannot copy %s/%s: %s\n", built.c_str(), sub, ec.message().c_str());
            std::exit(2);
        }
    }
    if (chdir(dir.c_str()) != 0) Fail("cannot enter the game copy");
    // The player's settings are neither read nor written.
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
}

// The scripted player: frames counted from the start of each input, so each run is the same.
struct Player {
    long frame = 0;
    int x = 400, y = 300;
    uint8_t keys[256] = {};
};

inline void Step(Player& p, bool left, bool render) {
    PlatSetScriptedClock(10000u + uint32_t(p.frame * 1000 / 60));
    PlatSetScriptedInput(p.x, p.y, left, false, p.keys);
    PlatSetRenderFrame(render);
    RunFrame();
    ++p.frame;
}

// A left click at a point: pressed for one frame, released for the next.
inline void Click(Player& p, int x, int y, bool render = false) {
    p.x = x;
    p.y = y;
    Step(p, true, false);
    Step(p, false, render);
}

// Moves the clock on without frames (a wait the game times by the clock, not by frames).
inline void Wait(Player& p, uint32_t ms) { p.frame += long(ms) * 60 / 1000 + 1; }

}  // namespace fuzz_game

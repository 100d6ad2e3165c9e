// bench.cpp -- the game's own measurements: frame cost of the heaviest screens against their
// pure pixel cost and one memcpy of a frame, heap allocations per frame, presenting fullscreen,
// the label search across 1 MB, and the pace.
// Prints one "name value unit" line per figure; bench.sh adds the start-up, idle and memory
// figures measured on the real game process.
#include <malloc.h>
#include <sys/wait.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/shell.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/story_start.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/variables.h"

// ---- a malloc hook: counts the game thread's heap allocations while asked to --------------

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
pthread_t s_gameThread;
bool s_counting;
long s_allocations;
void Count(void*) {
    if (s_counting && pthread_equal(pthread_self(), s_gameThread)) ++s_allocations;
}
}  // namespace

extern "C" void* malloc(size_t n) {
    Count(__builtin_return_address(0));
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
    Count(__builtin_return_address(0));
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
    Count(__builtin_return_address(0));
    return __libc_realloc(p, n);
}
extern "C" void* memalign(size_t align, size_t n) {
    Count(__builtin_return_address(0));
    return __libc_memalign(align, n);
}
extern "C" int posix_memalign(void** out, size_t align, size_t n) {
    Count(__builtin_return_address(0));
    *out = __libc_memalign(align, n);
    return *out ? 0 : 12;
}
extern "C" void* aligned_alloc(size_t align, size_t n) {
    Count(__builtin_return_address(0));
    return __libc_memalign(align, n);
}

namespace {

double ProcessCpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Print(const char* name, double value, const char* unit) { std::printf("%s %.3f %s\n", name, value, unit); }

// The player's input for the next frame.
uint8_t s_keys[256];
int s_x = 400, s_y = 300;
bool s_left;

void Frame() {
    PlatSetScriptedInput(s_x, s_y, s_left, false, s_keys);
    RunFrame();
}

// One copy of a whole 800 x 600 frame: the yardstick the frame costs are held against. The
// frames copied are more than the caches hold, as a frame's pictures are.
double MemcpyFrameMs() {
    const size_t frame = 800 * 600;
    std::vector<uint32_t> from(frame * 8, 1u), to(frame);
    std::vector<double> times;
    for (int rep = 0; rep < 15; ++rep) {
        const double t = ProcessCpuMs();
        for (int i = 0; i < 40; ++i) {
            std::memcpy(to.data(), from.data() + frame * size_t(i % 8), frame * 4);
            asm volatile("" : : "r"(to.data()) : "memory");
        }
        times.push_back((ProcessCpuMs() - t) / 40);
    }
    Print("memcpy_frame", Median(times), "ms");
    return Median(times);
}

// CPU time of one frame drawn in full, median of repetitions of `frames` frames each; then
// the same frame replayed straight from its record, without any game code.
void MeasureScreen(const char* name, void (*advance)()) {
    PlatSetFullRedraw(true);
    for (int i = 0; i < 30; ++i) advance();  // warm-up: glyphs, caches
    std::vector<double> game, pixels;
    for (int rep = 0; rep < 7; ++rep) {
        const int frames = 40;
        double t = ProcessCpuMs();
        for (int i = 0; i < frames; ++i) advance();
        game.push_back((ProcessCpuMs() - t) / frames);
        t = ProcessCpuMs();
        for (int i = 0; i < frames; ++i) PlatReplayLastFrame();
        pixels.push_back((ProcessCpuMs() - t) / frames);
    }
    PlatSetFullRedraw(false);
    const double g = Median(game), p = Median(pixels);
    static const double memcpyMs = MemcpyFrameMs();
    char key[128];
    std::snprintf(key, sizeof key, "%s.frame_cpu", name);
    Print(key, g, "ms");
    std::snprintf(key, sizeof key, "%s.pixel_cpu", name);
    Print(key, p, "ms");
    std::snprintf(key, sizeof key, "%s.ratio", name);
    Print(key, g / p, "x");
    std::snprintf(key, sizeof key, "%s.per_memcpy", name);
    Print(key, g / memcpyMs, "x");
}

// Heap allocations per frame over a stretch of steady frames (the real pace's damage rules):
// the game's, SDL's and the renderer's together.
void MeasureAllocations(const char* name, void (*advance)()) {
    for (int i = 0; i < 60; ++i) advance();
    s_allocations = 0;
    s_counting = true;
    const int frames = 300;
    for (int i = 0; i < frames; ++i) advance();
    s_counting = false;
    char key[128];
    std::snprintf(key, sizeof key, "%s.allocations_per_frame", name);
    Print(key, double(s_allocations) / frames, "count");
}


// ---- the three screens --------------------------------------------------------------------

// A story page: two backgrounds (the back one half faded in), two characters, four full lines
// of text in the window, the click icon, the menu strip and the cursor.
void SetUpStory() {
    g_frameNo = ModeStoryInit;
    StartStory();
    ClearStoryState();
    const char* fourLines = "灯りの消えた倉庫の奥で、ベナは木箱の陰に身をひそめて息を殺した。"
                            "見張りの足音が石の床に響いては遠ざかり、また近づいてくる。トゥリ"
                            "はその肩にそっと手を置き、鍵束の揺れる音に耳を澄ませていた。夜明"
                            "けまでに外へ出なければ、二人とも二度と村へは帰れないだろう。ああ";
    char page[2048];
    const int n = PlatUtf8ToSjis(fourLines, std::strlen(fourLines), page, sizeof page);
    // Break it into four lines of 29 characters as the page filler would.
    int out = 0;
    for (int i = 0, chars = 0; i < n && out < kPageFill - 2; i += 2) {
        TextPage[out++] = uint8_t(page[i]);
        TextPage[out++] = uint8_t(page[i + 1]);
        if (++chars % 29 == 0) TextPage[out++] = '\n';
    }
    PageIndex = out;
    g_pageLength = out;
    EnsureBackground(1);
    EnsureBackground(3);
    ForePage().imageNumber = 1;
    BackPage().imageNumber = 3;
    SetQuadAlpha(&BackPage().quad, 128);
    for (int layer = 0; layer < 2; ++layer) {
        EnsureCharacter(layer * 2);
        CharacterLayer& l = CharacterLayers[layer];
        SetQuad(&l.quad, 255, layer ? 333.0f : 67.0f, 0, layer ? 733.0f : 467.0f, 600, 0, 0, 64, 64);
        l.imageNumber = layer * 2;
        l.visible = 1;
    }
    MessageLayerVisible = 1;
    ScriptRunning = 0;
    ScriptWaiting = 1;  // hold the script on this page
    PlaceClickIcon();
    s_left = false;
}

void StoryFrame() { Frame(); }

void StoryFrameReal() {
    PlatSetScriptedInput(s_x, s_y, false, false, s_keys);
    PlatPumpEvents();
    RunFrame();
    PlatWaitForNextFrame(false);
}

// CPU time per second of the real pace while the story waits at a click (the icon animating).
void MeasureIdle() {
    PlatSetUnpaced(false);
    for (int i = 0; i < 30; ++i) StoryFrameReal();
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    while (seconds < 3.0) {
        StoryFrameReal();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Print("story.idle_cpu_headless", (ProcessCpuMs() - cpu) / (seconds * 1000) * 100, "%");
    const PlatRenderCounts c = PlatRenderStats();
    std::fprintf(stderr, "render counts: full %ld partial %ld skipped %ld dirty pixels %ld\n", c.full, c.partial,
                 c.skipped, c.dirtyPixels);
    PlatSetUnpaced(true);
}


// The corridor, clicking every other frame so it sways.
void SetUpCorridor() {
    LoadMiniGameImages(3, ForePage().imageNumber);
    PrepareMiniGames();
    SVariables[kVarMiniGame] = kMiniGameCorridor;
    g_frameNo = ModeMiniGame3;
    for (int i = 0; i < 80; ++i) {
        s_left = (i % 2) == 0;
        Frame();
    }
}

void CorridorFrameStep() {
    static int i;
    s_left = (++i % 8) == 0;  // a step now and then: it keeps swaying and never reaches the end
    Frame();
    if (g_frameNo != ModeMiniGame3) SetUpCorridor();
}

// The key ring with its fifteen keys, the pointer moving over them.
void SetUpKeyRing() {
    LoadMiniGameImages(2, ForePage().imageNumber);
    PrepareMiniGames();
    SVariables[kVarMiniGame] = kMiniGameKeyRing;
    g_frameNo = ModeMiniGame2;
    s_left = false;
    Frame();
}

void KeyRingFrameStep() {
    static int i;
    ++i;
    s_x = 420 + (i % 120);
    s_y = 300 + (i % 90);
    Frame();
}

// ---- label search ---------------------------------------------------------------------------

void MeasureJump() {
    // 1 MB of story lines and untitled labels, the target the very last label.
    std::string text;
    const std::string line = std::string("\x82\xa0\x82\xa2\x82\xa4", 6) + "[l]\r\n";
    int label = 0;
    while (text.size() < 1000000) {
        text += "*l" + std::to_string(label++) + "\r\n";
        for (int i = 0; i < 20; ++i) text += line;
    }
    text += "*last\r\n\x82\xa0[l][ct]\r\n";
    std::memset(ScenarioText, 0, text.size() + 1);
    std::memcpy(ScenarioText, text.data(), text.size());
    std::memcpy(ScenarioCopy, ScenarioText, text.size() + 1);
    const char tag[] = "[jump 0 target=\"*last\"]";
    std::vector<double> times;
    for (int rep = 0; rep < 15; ++rep) {
        ClearPage();
        std::memcpy(TextPage, tag, sizeof tag - 1);
        PageIndex = int32_t(sizeof tag - 1);
        const auto t = std::chrono::steady_clock::now();
        TagJump(int32_t(sizeof tag - 1));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    Print("jump_1mb", Median(times), "ms");
    const bool landed = TextPage[0] == 0x82 && TextPage[1] == 0xa0;
    if (!landed) std::fprintf(stderr, "bench: the jump did not land on the last label\n");
}

// Fullscreen on a 1920 x 1080 desktop: a changed frame scaled into the window (1440 x 1080
// and its bars), CPU time per present.
void MeasureFullscreenPresent() {
    PlatSetWindowSize(1920, 1080);
    SetUpStory();
    Frame();
    PlatPresentWhole();  // the new window pixels
    std::vector<double> times;
    for (int rep = 0; rep < 7; ++rep) {
        const double t = ProcessCpuMs();
        for (int i = 0; i < 20; ++i) PlatPresentWhole();
        times.push_back((ProcessCpuMs() - t) / 20);
    }
    Print("present_1080p", Median(times), "ms");
    PlatSetWindowSize(800, 600);
}

// The real pace, headless: frames per second over three seconds of a screen that changes.
void MeasurePace() {
    PlatSetScripted(false);
    PlatSetUnpaced(false);
    g_frameNo = ModeTitleInit;
    Print("fps", MeasureLoopPace(90, 3.0), "fps");
}

}  // namespace

// Start-up: from just before the game's exec to its first presented title frame, reported by
// the game itself (QUELLMARK_BENCH_T0_NS), median of several starts.
int MeasureStartup(const char* game, const char* name) {
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        int pipeFd[2];
        if (pipe(pipeFd) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFd[1], 2);
            close(pipeFd[0]);
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            char t0[64];
            std::snprintf(t0, sizeof t0, "%.0f", double(now.tv_sec) * 1e9 + double(now.tv_nsec));
            setenv("QUELLMARK_BENCH_T0_NS", t0, 1);
            setenv("QUELLMARK_BENCH_EXIT", "1", 1);
            setenv("QUELLMARK_NO_DIALOGS", "1", 1);
            execl(game, game, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFd[1]);
        std::string err;
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) err.append(buf, size_t(n));
        close(pipeFd[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const size_t at = err.find("first-frame-ms ");
        if (at == std::string::npos) {
            std::fprintf(stderr, "bench: the game did not report its first frame:\n%s\n", err.c_str());
            return 1;
        }
        if (run > 0) times.push_back(std::strtod(err.c_str() + at + 15, nullptr));  // the first warms the disk cache
    }
    Print(name, Median(times), "ms");
    return 0;
}

int main(int argc, char** argv) {
    s_gameThread = pthread_self();
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--startup") == 0)
        return MeasureStartup(argv[2], argc == 4 ? argv[3] : "startup_first_frame");
    if (argc < 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: qmbench GAME_DIR | qmbench --startup EXECUTABLE [NAME]\n");
        return 2;
    }
    // Headless, composed on the CPU as in the game, clocked by us, not paced.
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    if (!GameStartup(true)) return 1;
    PlatSetScripted(false);
    PlatSetUnpaced(true);
    Frame();  // the title's preparation: pictures, fonts, sounds

    SetUpStory();
    MeasureScreen("story", StoryFrame);
    MeasureAllocations("story", StoryFrame);
    MeasureIdle();
    SetUpCorridor();
    MeasureScreen("corridor", CorridorFrameStep);
    MeasureAllocations("corridor", CorridorFrameStep);
    ReleaseMiniGameImages(3);
    SetUpKeyRing();
    MeasureScreen("keyring", KeyRingFrameStep);
    MeasureAllocations("keyring", KeyRingFrameStep);
    ReleaseMiniGameImages(2);
    MeasureFullscreenPresent();
    MeasureJump();
    MeasurePace();
    GameShutdown();
    return 0;
}

// bench.cpp -- the game's own measurements: frame cost of the heaviest screens against their
// pure pixel cost and one memcpy of a frame, heap allocations per frame, presenting fullscreen,
// the label search across 1 MB, and the pace.
// Prints one "name value unit" line per figure; bench.sh adds the start-up, idle and memory
// figures measured on the real game process.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// ---- a malloc hook: counts the heap allocations of every thread while asked to ------------

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
// The game's thread, SDL's (the sound mixer) and any the renderer starts count alike.
std::atomic<bool> s_counting;
std::atomic<long> s_allocations;
void Count(void*) {
    if (s_counting.load(std::memory_order_relaxed)) s_allocations.fetch_add(1, std::memory_order_relaxed);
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

// The last-level cache's size in bytes, as the system reports it (0 when it does not).
size_t LastLevelCacheBytes() {
    long bytes = 0;
    for (int name : {_SC_LEVEL4_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        bytes = sysconf(name);
        if (bytes > 0) break;
    }
    return bytes > 0 ? size_t(bytes) : 0;
}

// One copy of a whole 800 x 600 frame: the yardstick the frame costs are held against. The
// frames copied in turn span half as much again as the last-level cache, so each comes from
// memory, as a frame's pictures do.
double MemcpyFrameMs() {
    const size_t frame = 800 * 600;
    const size_t llc = LastLevelCacheBytes();
    const size_t frames = std::max<size_t>(8, (llc + llc / 2) / (frame * 4) + 1);
    std::vector<uint32_t> from(frame * frames, 1u), to(frame);
    std::vector<double> times;
    size_t next = 0;
    for (int rep = 0; rep < 15; ++rep) {
        const double t = ProcessCpuMs();
        for (int i = 0; i < 40; ++i) {
            std::memcpy(to.data(), from.data() + frame * next, frame * 4);
            next = (next + 1) % frames;
            asm volatile("" : : "r"(to.data()) : "memory");
        }
        times.push_back((ProcessCpuMs() - t) / 40);
    }
    std::fprintf(stderr, "memcpy: %zu frames in turn (%.0f MiB) past a last-level cache of %.0f MiB\n", frames,
                 double(frames * frame * 4) / (1 << 20), double(llc) / (1 << 20));
    Print("memcpy_frame", Median(times), "ms");
    return Median(times);
}

// CPU time of one frame drawn in full, median of repetitions of `frames` frames each; and of
// the same frames composed again straight from their records, without any game code: each
// frame is replayed as soon as it is drawn, while its pictures are the ones loaded.
void MeasureScreen(const char* name, void (*advance)()) {
    PlatSetFullRedraw(true);
    for (int i = 0; i < 30; ++i) advance();  // warm-up: glyphs, caches
    std::vector<double> game, pixels;
    for (int rep = 0; rep < 7; ++rep) {
        const int frames = 40;
        double gameMs = 0, pixelMs = 0;
        for (int i = 0; i < frames; ++i) {
            const double t0 = ProcessCpuMs();
            advance();
            const double t1 = ProcessCpuMs();
            PlatReplayLastFrame();
            gameMs += t1 - t0;
            pixelMs += ProcessCpuMs() - t1;
        }
        game.push_back(gameMs / frames);
        pixels.push_back(pixelMs / frames);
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
// every thread's together, the game's, SDL's and the renderer's.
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

bool MeasureJump() {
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
    // A jump that lands elsewhere measured something else: no figure then.
    const bool landed = TextPage[0] == 0x82 && TextPage[1] == 0xa0;
    if (!landed) {
        std::fprintf(stderr, "bench: the jump did not land on the last label\n");
        return false;
    }
    Print("jump_1mb", Median(times), "ms");
    return true;
}

// Fullscreen on a 1920 x 1080 desktop: a changed frame composed into the window (a 1440 x 1080
// view and its bars) and shown, CPU time per frame.
void MeasureFullscreenPresent() {
    PlatSetWindowSize(1920, 1080);
    SetUpStory();
    Frame();
    PlatSetFullRedraw(true);
    std::vector<double> times;
    for (int rep = 0; rep < 7; ++rep) {
        const double t = ProcessCpuMs();
        for (int i = 0; i < 20; ++i) Frame();
        times.push_back((ProcessCpuMs() - t) / 20);
    }
    PlatSetFullRedraw(false);
    Print("present_1080p", Median(times), "ms");
    PlatSetWindowSize(800, 600);
}

// CPU time of a frame as the loop composes it (what changed only), median over repetitions.
double FrameCpuMs(void (*advance)(), int frames) {
    std::vector<double> times;
    for (int rep = 0; rep < 7; ++rep) {
        const double t = ProcessCpuMs();
        for (int i = 0; i < frames; ++i) advance();
        times.push_back((ProcessCpuMs() - t) / frames);
    }
    return Median(times);
}

// The story page typing: one more character a frame, from the start of the page again at its end.
void TypingFrame() {
    static int32_t full;
    if (full == 0) full = PageIndex;
    PageIndex = PageIndex + 2 <= full ? PageIndex + 2 : 2;
    while (PageIndex < full && TextPage[PageIndex - 2] == '\n') ++PageIndex;
    Frame();
}

// At the window's own resolution: the story page fully composed and typing at 1600 x 1200 and in
// fullscreen on a 2560 x 1440 desktop (a 1920 x 1440 view between bars); the corridor and the
// key ring there. The corridor's whole picture moves every frame: composed at 1x and scaled.
void MeasureScaled() {
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {{"1600x1200", 1600, 1200}, {"1440p", 2560, 1440}};
    for (const auto& size : sizes) {
        PlatSetWindowSize(size.w, size.h);
        char key[128];
        SetUpStory();
        // A page at rest: a fade's frames move the whole screen and are composed at 1x.
        SetQuadAlpha(&BackPage().quad, 0);
        Frame();
        PlatSetFullRedraw(true);
        std::snprintf(key, sizeof key, "scaled_%s.story_full_cpu", size.name);
        Print(key, FrameCpuMs(StoryFrame, 20), "ms");
        PlatSetFullRedraw(false);
        for (int i = 0; i < 30; ++i) TypingFrame();
        std::snprintf(key, sizeof key, "scaled_%s.typing_cpu", size.name);
        Print(key, FrameCpuMs(TypingFrame, 40), "ms");
        if (size.w != 2560) continue;
        SetUpCorridor();
        std::snprintf(key, sizeof key, "scaled_%s.corridor_cpu", size.name);
        Print(key, FrameCpuMs(CorridorFrameStep, 40), "ms");
        ReleaseMiniGameImages(3);
        SetUpKeyRing();
        PlatSetFullRedraw(true);
        std::snprintf(key, sizeof key, "scaled_%s.keyring_full_cpu", size.name);
        Print(key, FrameCpuMs(KeyRingFrameStep, 40), "ms");
        PlatSetFullRedraw(false);
        std::snprintf(key, sizeof key, "scaled_%s.keyring_cpu", size.name);
        Print(key, FrameCpuMs(KeyRingFrameStep, 40), "ms");
        ReleaseMiniGameImages(2);
    }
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
    MeasureScaled();
    const bool jumped = MeasureJump();
    MeasurePace();
    GameShutdown();
    return jumped ? 0 : 1;
}

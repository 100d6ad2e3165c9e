// click_probe.cpp -- the time from a click to the first changed pixel on the screen, seen from
// outside the game as a player's eye would: an XTest click into the window, then the window's
// pixels read back through shared memory every millisecond until some pixel of a box differs.
//   click_probe WINDOW X Y X0 Y0 X1 Y1 [TIMEOUT_MS]
// X Y is where to click and X0 Y0 X1 Y1 the box to watch, in the window's own pixels. Prints
// the milliseconds, or "timeout"; exit status 0 when a change was seen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void SleepMs(double ms) {
    timespec t = {time_t(ms / 1000), long((ms - double(time_t(ms / 1000)) * 1000) * 1e6)};
    nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr, "usage: click_probe WINDOW X Y X0 Y0 X1 Y1 [TIMEOUT_MS]\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]), x1 = std::atoi(argv[6]), y1 = std::atoi(argv[7]);
    const double timeout = argc > 8 ? std::atof(argv[8]) : 1000;
    Display* d = XOpenDisplay(nullptr);
    if (!d || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "click_probe: no X display with shared memory\n");
        return 2;
    }
    int ev, er, maj, min;
    if (!XTestQueryExtension(d, &ev, &er, &maj, &min)) {
        std::fprintf(stderr, "click_probe: no XTest\n");
        return 2;
    }
    Window child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XWindowAttributes wa;
    XGetWindowAttributes(d, window, &wa);
    const int w = x1 - x0, h = y1 - y0;
    XShmSegmentInfo shm{};
    XImage* image = XShmCreateImage(d, wa.visual, unsigned(wa.depth), ZPixmap, nullptr, &shm, unsigned(w), unsigned(h));
    shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(d, &shm);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    const size_t bytes = size_t(image->bytes_per_line) * size_t(h);

    // The pointer rests on the place first, so hovering has done its part before the click.
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    XSync(d, False);
    SleepMs(400);
    XShmGetImage(d, window, image, x0, y0, AllPlanes);
    const std::vector<char> before(image->data, image->data + bytes);

    const double start = NowMs();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    double seen = -1;
    while (NowMs() - start < timeout) {
        XShmGetImage(d, window, image, x0, y0, AllPlanes);
        if (std::memcmp(image->data, before.data(), bytes) != 0) {
            seen = NowMs() - start;
            break;
        }
        SleepMs(1);
    }
    XShmDetach(d, &shm);
    XDestroyImage(image);
    shmdt(shm.shmaddr);
    XCloseDisplay(d);
    if (seen < 0) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("%.2f\n", seen);
    return 0;
}

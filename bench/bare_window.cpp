// bare_window.cpp -- the yardstick for start-up: the least an SDL program does to show an
// 800 x 600 picture through the window's own pixels. Not part of the game; the only file
// outside platform/ that speaks to SDL. Reports exec -> first present as the game does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    SDL_UpdateWindowSurface(window);
    if (const char* t0 = std::getenv("QUELLMARK_BENCH_T0_NS")) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double ms = (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - std::strtod(t0, nullptr)) / 1e6;
        std::fprintf(stderr, "first-frame-ms %.1f\n", ms);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

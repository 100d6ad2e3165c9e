// main.cpp -- entry point: the game runs from its own folder, wherever it was started from.
#include <cstdio>

#include "app/shell.h"
#include "platform/platform.h"

int main() {
    if (!PlatEnterGameFolder()) std::fprintf(stderr, "quellmark: cannot enter the game folder\n");
    return GameMain();
}

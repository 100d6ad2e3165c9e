// main.cpp -- entry point: the game runs from its data folder, wherever it was started from.
#include "app/shell.h"
#include "platform/platform.h"

int main() {
    if (!PlatEnterGameFolder()) return 1;  // the platform has said why
    return GameMain();
}

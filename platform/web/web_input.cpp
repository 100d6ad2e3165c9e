// web_input.cpp -- keyboard, mouse and touch as the page saw them, sampled once a frame. The page
// turns its events into the game's key numbers and button states (pre.js); buttons and keys
// count only while the page has focus, and a press released before the next read still reads
// as held once.
#include <emscripten.h>

#include "platform/web/web_local.h"

EM_JS(void, WebJsReadKeys, (uint8_t* keys), { Module.qmReadKeys(HEAPU8.subarray(keys, keys + 256)); });
EM_JS(void, WebJsReadMouse, (int* xy, uint8_t* buttons), {
    Module.qmReadMouse(HEAP32.subarray(xy >> 2, (xy >> 2) + 2), HEAPU8.subarray(buttons, buttons + 4));
});
EM_JS(int, WebJsPointerInside, (), { return Module.qmPointerInside() ? 1 : 0; });
EM_JS(int, WebJsTakeWheel, (), { return Module.qmTakeWheel(); });

void PlatReadKeyboard(uint8_t keys[256]) { WebJsReadKeys(keys); }

void PlatReadMouse(int* x, int* y, uint8_t buttons[4]) {
    int xy[2];
    WebJsReadMouse(xy, buttons);
    *x = xy[0];
    *y = xy[1];
}

bool PlatPointerInClient() { return WebJsPointerInside() != 0; }

int PlatReadWheel() { return WebJsTakeWheel(); }

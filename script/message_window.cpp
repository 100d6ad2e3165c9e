// message_window.cpp -- the message window (the menu buttons come with the window's menu).
#include "script/message_window.h"

#include <cstring>

#include "script/scenario.h"
#include "script/tags.h"

uint8_t MessageLayerVisible = 1;
uint8_t MenuHover;
int32_t ClickIconX, ClickIconY;

void PlaceClickIcon() {
    ClickIconX = kMessageLeft + kCharWidth * TextColumn;
    ClickIconY = kMessageTop + kLineHeight * TextRow;
}

void LayoptTag(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    while (const char* name = NextToken(&tag, TagDelimiters)) {
        if (std::strcmp(name, "visible") != 0) continue;
        const char* value = NextToken(&tag, TagDelimiters);
        if (!value) break;
        if (std::strcmp(value, "true") == 0) MessageLayerVisible = 1;
        if (std::strcmp(value, "false") == 0) MessageLayerVisible = 0;
    }
}

void MenuFrame() {}

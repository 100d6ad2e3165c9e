// message_window.cpp -- the message window.
#include "script/message_window.h"

uint8_t MessageLayerVisible = 1;
uint8_t MenuHover;

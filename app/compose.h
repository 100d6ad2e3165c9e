// compose.h -- drawing one frame of every screen but the title, back to front: the frame's
// top-level drawer, calling the drawers of the layers below.
#pragma once

void ComposeScreen();

// layers.h -- background pages, character layers, transitions and moves.
#pragma once

// Ends the story: clears the choices, drops the scene's pictures and returns to the title.
void ResetStory();

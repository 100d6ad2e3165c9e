// story_start.cpp -- the story screen's preparation frame.
#include "screens/story_start.h"

#include "app/frame.h"

void StartStory() { g_frameNo = ModeStory; }

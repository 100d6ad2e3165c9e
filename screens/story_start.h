// story_start.h -- preparing the story screen between the title and the story.
#pragma once

void StartStory();

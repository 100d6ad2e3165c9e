// playtest_probe.h -- what the playtest runner reads of the game's state, in one place.
#pragma once

#include <string>

void ProbeBeginFrame();
long ProbeTitleState();
int ProbeRunning();
// The story is stopped at a click wait.
bool ProbeWaiting();
// The shown part of the message page, as UTF-8.
std::string ProbeShownText();
bool ProbeVariable(char table, int index, long value);
bool ProbePlaying(int sound);
long ProbeMusic();
// This frame's play and stop events as a JSON array.
std::string ProbeSoundEventsJson();
// Where a click touches nothing but the script (no button, no choice).
void ProbeNeutralPoint(int* x, int* y);
// Starts a new game as the title's start button does; false with the reason when it can't.
// The title's main screen is up and takes clicks.
bool ProbeTitleAnswers();
bool ProbeStartStory(std::string* why);
bool ProbeChoiceCentre(int index, int* x, int* y);
// The history panel: whether it is open and the text it shows (UTF-8).
bool ProbeBacklogOpen();
std::string ProbeBacklogText();
// {"backlog":..,"skip":..,"auto":..} while any of them is in use, else "".
std::string ProbeReadingJson();
// The history's line showing text (UTF-8): the pixel in its middle.
bool ProbeBacklogLine(const std::string& text, int* x, int* y);
// Whether the history's page under that pixel may be gone back to.
bool ProbeBacklogOffered(int x, int y);
// Skip ran this frame.
bool ProbeSkipping();
// The key ring's right key: where to click its ring's icon (-1 when its ring is the one shown)
// and where on the key to click so that no other key takes the click.
bool ProbeRightKey(int* ringX, int* ringY, int* keyX, int* keyY);
// The gain the mixer holds for a sound (its first channel), or the master gain for -1, in
// percent of full; -1 when the sound plays on no channel.
long ProbeMixerPercent(int sound);
// A preference by its settings name as the game holds it (-1 for no such preference), or any
// key's whole number in settings.ini (INT_MIN when the file has none for it).
long ProbePreference(const std::string& name, bool inFile);

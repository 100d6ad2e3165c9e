// texts.h -- every text the game shows, and the code page 932 names it opens or looks for.
// They are written as UTF-8 in texts.cpp, the one source compiled to code page 932, so what
// is declared here is the bytes the game draws, compares and opens. Every other source of the
// game keeps its string literals ASCII.
#pragma once

// The window and the failures told in a message box (captioned kTextErrorCaption).
extern const char kTextWindowTitle[];
extern const char kTextErrorCaption[];
extern const char kTextNoWindow[];
extern const char kTextBadGameMode[];
extern const char kTextNoJapaneseFont[];
extern const char kTextNoSoundDevice[];
extern const char kTextNoCurrentDirectory[];
extern const char kTextSoundNotLoaded[];
extern const char kTextScenarioNotOpened[];  // printf format: the scenario's path
extern const char kTextMissingLabel[];       // printf format: the label's name
extern const char kTextSaveNotWritten[];
// A picture that cannot be loaded: its path, under this caption.
extern const char kTextPictureNotLoaded[];

// The two kinds of face the fonts ask for; the platform finds a Japanese face of that kind.
extern const char kTextGothicFace[];
extern const char kTextMinchoFace[];

// The title's erase question and its answer, and the note after a load from the title.
extern const char kTextEraseQuestion[];
extern const char kTextErased[];
extern const char kTextLastSaveNote[];  // printf format: the save's date
extern const char kTextSlotDamaged[];   // in a slot's date place when it could not be read

// The menu strip's marks when their picture is missing, and the history's scroll arrows.
extern const char kTextSkipMark[];
extern const char kTextAutoMark[];
extern const char kTextBacklogUp[];
extern const char kTextBacklogDown[];
// Over a page of the history that a click takes the story back to.
extern const char kTextGoBackHere[];

// The escape scenes: one caption each, the crate's hearing line and the corridor's call.
extern const char* const kTextCaptions[3];
extern const char* const kTextFootstepCounts[5];  // one to five footsteps
extern const char kTextNoFootsteps[];
extern const char kTextFootsteps[];  // printf format: how many, then near or far
extern const char kTextNear[];
extern const char kTextFar[];
extern const char kTextCorridorCall[];

// The preferences screen and the buttons that open it and the reading aids (their names stand
// in for a missing picture), the screen's sample line and values, and the escape scenes' assists.
extern const char kTextPreferencesButton[];
extern const char kTextHistoryButton[];
extern const char kTextSkipButton[];
extern const char kTextAutoButton[];
extern const char kTextPreferencesSample[];  // one line of at most 28 characters
extern const char kTextSecondsValue[];       // printf format: whole seconds, then tenths
extern const char kTextKeyRingTimeLeft[];    // printf format: seconds left
extern const char kTextCorridorDistance[];   // printf format: steps still to run
extern const char kTextCorridorTimeLeft[];   // printf format: whole seconds, then tenths

// Script the escape scenes hand to the engine: a key tried, the key ring's time run out, and
// the corridor's way out.
extern const char kScriptKeyTried[];
extern const char kScriptKeyTimeOut[];
extern const char kScriptCorridorOut[];

// Labels the program itself looks for in the scenario, without their star: where a new game
// starts, and where the key ring and the corridor continue the story.
extern const char kLabelStart[];
extern const char kLabelKeyOpened[];
extern const char kLabelAboveGround[];
extern const char* const kProgramLabels[3];
// The save point label that stands for erasing the whole save file.
extern const char kEraseWord[];

// Picture files named in code page 932; the patterns take the picture's number.
extern const char kPathTitlePattern[];
extern const char kPathLoadingPattern[];
extern const char kPathBackgroundPattern[];
extern const char kPathCharacterPattern[];
extern const char kPathTextWindow[];
extern const char kPathChoice[];

// The extras screen: each ending's name, and what stands in for one not reached yet.
extern const char* const kTextEndingNames[3];
extern const char kTextEndingUnknown[];
// The mark before a choice line, and the one under the pointer.
extern const char kTextChoiceMark[];
extern const char kTextChoiceMarkHovered[];

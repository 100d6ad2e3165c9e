// choices.cpp -- jumps, choices and save points (the choice records come with choices).
#include "script/choices.h"

#include "script/scenario.h"

uint8_t ChoicesPresent;
uint8_t LinkMode;
char SavePointLabel[kLabelNameSize];
ChoiceRecord ChoiceRecords[kChoiceCount];
int32_t ChoiceCount;

void JumpTag(int32_t) {}

void LinkTag(int32_t) {}

void EndLinkTag() {
    TextColumn = 0;
    LinkMode = 1;
}

void WaitForChoiceTag() { ScriptWaiting = 1; }

void SaveDateTag(int32_t) {}

void RecordSavePoint() {}

void ChoiceFrame() {}

void ClearChoices() {
    ChoicesPresent = 0;
    LinkMode = 0;
    ScriptWaiting = 0;
}

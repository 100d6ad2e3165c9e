// script_fixture.h -- puts a scenario text in the engine and steps it, for the script tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/frame.h"
#include "script/choices.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/variables.h"
#include "tests/test_support.h"

// Resets the engine and fills the first page from a code-page-932 text, as a new game does.
inline void StartText(const std::string& sjis) {
    std::memset(ScenarioText, 0, kScenarioTextSize);
    std::memcpy(ScenarioText, sjis.data(), sjis.size());
    std::memset(EVariables, 0, sizeof EVariables);
    std::memset(SVariables, 0, sizeof SVariables);
    ClearPage();
    ScenarioPos = ScenarioText;
    CharsPerLine = kCharsPerLine;
    ScriptRunning = 1;
    ScriptWaiting = 0;
    g_scriptHeld = 0;
    LinkMode = 0;
    ChoicesPresent = 0;
    MessageLayerVisible = 1;
    g_frameNo = ModeStory;
    FillPage();
}

// What the window shows: the bytes before PageIndex, without the zero bytes.
inline std::string Shown() {
    std::string s;
    for (int32_t i = 0; i < PageIndex; ++i)
        if (TextPage[i]) s += char(TextPage[i]);
    return s;
}

inline std::string Page() { return std::string(reinterpret_cast<char*>(TextPage), size_t(g_pageLength)); }

// Steps n times, clicking through every [l] as a player would.
inline void Steps(int n) {
    for (int i = 0; i < n; ++i) {
        ScriptRunning = 1;
        StepScript();
    }
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { StartText(""); }
};

// lint_core.h -- the scenario writer's checker: what the engine cannot or must not meet.
#pragma once

#include <string>
#include <vector>

struct LintMessage {
    int line;        // from 1; 0 for the text as a whole
    bool error;      // errors fail the check, warnings only tell
    std::string text;
};

struct LintOptions {
    std::string gameDir;  // when set, pictures and sounds the script names must exist there
};

// Checks a scenario in code page 932 with CR LF line ends (as the game reads it).
void LintScenarioText(const std::string& sjis, const LintOptions& options, std::vector<LintMessage>* messages);
// Reads a scenario source (.txt, UTF-8) or a packed one (.tis) and checks it.
bool LintScenarioFile(const std::string& path, const LintOptions& options, std::vector<LintMessage>* messages);

// lint.cpp -- qmtool lint: checks a scenario the way the engine will read it.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands.h"
#include "tools/lint_core.h"

// Takes "--game DIR" anywhere and exactly one other argument as the path; a second one clears the
// path, which prints usage. Exits 2 for usage or an unreadable file, 1 when any message is an
// error; warnings alone give 0.
int CmdLint(int argc, char** argv) {
    std::string path;
    LintOptions options;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            options.gameDir = argv[++i];
        } else if (path.empty()) {
            path = argv[i];
        } else {
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: qmtool lint SCENARIO.txt|SCENARIO.tis [--game DIR]\n");
        return 2;
    }
    std::vector<LintMessage> messages;
    if (!LintScenarioFile(path, options, &messages)) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return 2;
    }
    int errors = 0;
    for (const LintMessage& m : messages) {
        std::printf("%s:%d: %s: %s\n", path.c_str(), m.line, m.error ? "error" : "warning", m.text.c_str());
        // The bool adds 1 per error.
        errors += m.error;
    }
    return errors ? 1 : 0;
}

// qmtool.cpp -- entry point of qmtool: picks the sub-command.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

// One sub-command: the name typed after qmtool, the function that runs it, and the argument text
// printed after the name in usage.
struct ToolCommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

const ToolCommand kCommands[] = {
    {"pack-image", CmdPackImage, "IN OUT                 scramble or unscramble a picture"},
    {"pack-scenario", CmdPackScenario, "IN.txt OUT.tis      pack a UTF-8 scenario"},
    {"unpack-scenario", CmdUnpackScenario, "IN.tis OUT.txt    unpack a scenario to UTF-8"},
    {"synth", CmdSynth, "RECIPE OUT.wav              synthesise a sound from its recipe"},
    {"lint", CmdLint, "SCENARIO [--game DIR]       check a scenario"},
    {"playtest", CmdPlaytest, "GAME_DIR SCRIPT [--trace FILE] [--shots DIR]"},
};

void PrintUsage() {
    std::fprintf(stderr, "usage: qmtool COMMAND ARGS\n");
    for (const ToolCommand& c : kCommands) std::fprintf(stderr, "  qmtool %s %s\n", c.name, c.usage);
}

}  // namespace

// Exit status 2 for a missing or unknown command, else the command's own status. The command gets
// argv shifted past "qmtool COMMAND", so its argv[0] is its first argument.
int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    for (const ToolCommand& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "qmtool: unknown command '%s'\n", argv[1]);
    PrintUsage();
    return 2;
}

// scenario_pack.cpp -- qmtool pack-scenario and unpack-scenario (not built yet).
#include <cstdio>

#include "tools/commands.h"

int CmdPackScenario(int, char**) {
    std::fprintf(stderr, "qmtool: pack-scenario is not available yet\n");
    return 2;
}

int CmdUnpackScenario(int, char**) {
    std::fprintf(stderr, "qmtool: unpack-scenario is not available yet\n");
    return 2;
}

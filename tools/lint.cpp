// lint.cpp -- qmtool lint (not built yet).
#include <cstdio>

#include "tools/commands.h"

int CmdLint(int, char**) {
    std::fprintf(stderr, "qmtool: lint is not available yet\n");
    return 2;
}

// pack_image.cpp -- qmtool pack-image: the picture scramble, which is its own inverse.
#include <cstdio>
#include <vector>

#include "gfx/tis.h"
#include "tools/commands.h"
#include "tools/tool_files.h"

// Takes exactly IN and OUT, because argc counts only the words after the command name. A usage,
// read or write failure returns 2, and success returns 0.
int CmdPackImage(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qmtool pack-image IN OUT\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(argv[0], &bytes)) {
        std::fprintf(stderr, "qmtool: cannot read %s\n", argv[0]);
        return 2;
    }
    // Works in place on the whole buffer, so running pack-image twice on a file gives back the
    // original bytes.
    InvertTisBytes(bytes.data(), bytes.size());
    if (!WriteWholeFile(argv[1], bytes)) {
        std::fprintf(stderr, "qmtool: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}

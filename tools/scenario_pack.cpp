// scenario_pack.cpp -- qmtool pack-scenario and unpack-scenario.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/scenario_pack_core.h"
#include "tools/tool_files.h"

namespace {

// "file:line:col: message", or "file: message" for the text as a whole.
void ReportTextError(const char* path, const ScenarioTextError& e) {
    if (e.line > 0)
        std::fprintf(stderr, "%s:%d:%d: %s\n", path, e.line, e.column, e.message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", path, e.message.c_str());
}

bool ReadInput(const char* path, std::vector<uint8_t>* bytes) {
    if (ReadWholeFile(path, bytes)) return true;
    std::fprintf(stderr, "qmtool: cannot read %s\n", path);
    return false;
}

bool WriteOutput(const char* path, const std::vector<uint8_t>& bytes) {
    if (WriteWholeFile(path, bytes)) return true;
    std::fprintf(stderr, "qmtool: cannot write %s\n", path);
    return false;
}

}  // namespace

// Exit status 2 for usage, read or write failures, 1 when the text cannot be packed, 0 on success.
// Nothing is written when packing fails.
int CmdPackScenario(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qmtool pack-scenario IN.txt OUT.tis\n");
        return 2;
    }
    std::vector<uint8_t> in;
    if (!ReadInput(argv[0], &in)) return 2;
    std::vector<uint8_t> stored;
    ScenarioTextError error;
    // The bytes go in untouched; PackScenarioText drops the byte-order mark and handles both
    // line-end styles.
    if (!PackScenarioText(std::string(in.begin(), in.end()), &stored, &error)) {
        ReportTextError(argv[0], error);
        return 1;
    }
    return WriteOutput(argv[1], stored) ? 0 : 2;
}

// The same exit statuses as pack-scenario. The UTF-8 text is written as UnpackScenarioText returns
// it, with no byte-order mark added.
int CmdUnpackScenario(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qmtool unpack-scenario IN.tis OUT.txt\n");
        return 2;
    }
    std::vector<uint8_t> in;
    if (!ReadInput(argv[0], &in)) return 2;
    std::string utf8;
    ScenarioTextError error;
    if (!UnpackScenarioText(in, &utf8, &error)) {
        ReportTextError(argv[0], error);
        return 1;
    }
    return WriteOutput(argv[1], std::vector<uint8_t>(utf8.begin(), utf8.end())) ? 0 : 2;
}

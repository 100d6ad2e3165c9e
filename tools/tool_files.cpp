// tool_files.cpp -- whole-file reading and writing for qmtool's commands.
#include "tools/tool_files.h"

#include <cstdio>

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // If the open fails, *bytes keeps its old contents.
    if (!f) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    // fread returns zero both at end of file and on error, so ferror tells the two apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A close can fail while flushing buffered data, so its result counts toward ok.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    // Any failure deletes the .part file, and the target is renamed over only after a full write
    // and close.
    if (!ok) std::remove(temp.c_str());
    return ok;
}

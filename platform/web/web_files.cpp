// web_files.cpp -- the game's files in the page: the data packed into the site under /game, the
// saves and settings under /save, a folder the page keeps in the browser's storage. Saves and
// settings are written as the native game writes them (save_io.cpp, settings.cpp) and then
// stored; when the storage refuses, the file is put back as it was and the write fails, so the
// game says so and nothing already stored is lost.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_files.h"
#include "platform/web/web_local.h"

// The native writers, built for the page under these names (see CMakeLists.txt).
bool WebWriteSaveFileToMemory(const char* sjisName, const void* data, size_t length);
bool WebSetSettingIntToMemory(const char* key, int value);

namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

EM_ASYNC_JS(int, WebJsStore, (), { return (await Module.qmStoreSaves()) ? 1 : 0; });

// Writes through the native writer, then stores the saves folder; on a refusal the file is
// put back as it was before the write.
template <typename Write>
bool WriteAndStore(const std::string& path, Write write) {
    std::vector<uint8_t> before;
    const bool existed = ReadWhole(path, &before);
    if (!write()) return false;
    if (WebJsStore()) return true;
    if (existed) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(before.data(), 1, before.size(), f);
            std::fclose(f);
        }
    } else {
        std::remove(path.c_str());
    }
    return false;
}

}  // namespace

bool PlatChooseGameFolders(const char* exePath) { return true; }
const char* PlatDataFolder() { return kWebDataFolder; }
const char* PlatSaveFolder() { return kWebSaveFolder; }

bool PlatEnterGameFolder() {
    if (chdir(kWebDataFolder) != 0) {
        std::fprintf(stderr, "quellmark: the game data is missing from this site (%s)\n", kWebDataFolder);
        return false;
    }
    return true;
}

bool PlatWriteSaveFile(const char* sjisName, const void* data, size_t length) {
    std::string name;
    if (!PlatGamePathToUtf8(sjisName, &name)) return false;
    return WriteAndStore(std::string(kWebSaveFolder) + "/" + name,
                         [&] { return WebWriteSaveFileToMemory(sjisName, data, length); });
}

bool PlatSetSettingInt(const char* key, int value) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (!config) return false;
    return WriteAndStore(std::string(config) + "/quellmark/settings.ini",
                         [&] { return WebSetSettingIntToMemory(key, value); });
}

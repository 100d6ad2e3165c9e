// files.cpp -- code page 932 text and game paths on a case-sensitive UTF-8 file system.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat_local.h"

int PlatConvert(const char* from, const char* to, const char* in, size_t inLength, char* out,
                size_t outSize) {
    if (!out || outSize == 0) return -1;
    out[0] = 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return -1;
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLength;
    char* outPtr = out;
    size_t outLeft = outSize - 1;  // room for the terminator
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    *outPtr = 0;
    if (r == (size_t)-1) return -1;
    return int(outPtr - out);
}

// CP932 rather than SHIFT_JIS: the latter turns a backslash into a yen sign, maps the wave
// dash differently and rejects the NEC and IBM extensions that Windows text uses.
int PlatSjisToUtf8(const char* sjis, size_t sjisLength, char* out, size_t outSize) {
    return PlatConvert("CP932", "UTF-8", sjis, sjisLength, out, outSize);
}

int PlatUtf8ToSjis(const char* utf8, size_t utf8Length, char* out, size_t outSize) {
    return PlatConvert("UTF-8", "CP932", utf8, utf8Length, out, outSize);
}

FILE* PlatOpenPlainFile(const char* path, const char* mode) {
    const bool reading = mode && mode[0] == 'r' && !std::strchr(mode, '+');
    if (!reading) {
        FILE* f = std::fopen(path, mode);
        struct stat st;
        if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
            std::fclose(f);
            errno = EISDIR;
            return nullptr;
        }
        return f;
    }
    // Opened without waiting: a pipe or a device in a file's place would block the game before
    // its window. Only a plain file goes on to be read, and then as usual (blocking).
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Rebuilds the path one component at a time, taking an exact match first and otherwise the
// first entry of the folder that differs only in letter case.
bool FindIgnoringCase(const std::string& path, std::string* found) {
    std::string built;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        built = "/";
        start = 1;
    }
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            std::string candidate = built + part;
            if (!Exists(candidate)) {
                DIR* dir = opendir(built.empty() ? "." : built.c_str());
                if (!dir) return false;
                bool matched = false;
                while (dirent* entry = readdir(dir)) {
                    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
                        candidate = built + entry->d_name;
                        matched = true;
                        break;
                    }
                }
                closedir(dir);
                if (!matched) return false;
            }
            built = candidate;
            if (slash != std::string::npos) built += '/';
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    *found = built;
    return true;
}

}  // namespace

FILE* PlatOpenGameFile(const char* sjisPath, const char* mode) {
    char utf8[1024];
    if (!sjisPath || PlatSjisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Only now turn separators round: 0x5C can be the second byte of a two-byte character.
    for (char* p = utf8; *p; ++p) {
        if (*p == '\\') *p = '/';
    }
    FILE* f = PlatOpenPlainFile(utf8, mode);
    if (!f && errno == ENOENT) {
        std::string found;
        if (!FindIgnoringCase(utf8, &found)) {
            errno = ENOENT;
            return nullptr;
        }
        f = PlatOpenPlainFile(found.c_str(), mode);
    }
    return f;
}

namespace {

std::string s_dataFolder;  // "" until chosen: the working directory
std::string s_saveFolder;  // "" = beside the game, in the working directory

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A data folder holds Scenario/, under any letter case as the game's own lookups allow.
bool HoldsScenario(const std::string& folder) {
    std::string found;
    return FindIgnoringCase(folder + "/Scenario", &found) && IsFolder(found);
}

std::string ParentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : folder.substr(0, slash);
}

// $XDG_DATA_HOME/quellmark, else ~/.local/share/quellmark; the variables count only when
// absolute, as the XDG rules ask. "" when the player has no home at all.
std::string PlayerSaveFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quellmark";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return "";
    return std::string(home) + "/.local/share/quellmark";
}

}  // namespace

bool PlatChooseGameFolders(const char* exePath) {
    s_dataFolder.clear();
    s_saveFolder.clear();
    if (!exePath) return true;
    const std::string exe = exePath;
    const size_t slash = exe.rfind('/');
    const std::string own = slash == std::string::npos ? "." : slash == 0 ? "/" : exe.substr(0, slash);
    // A build folder or a copied game folder: everything as it always was, saves included
    // unless the folder cannot take them.
    if (HoldsScenario(own)) {
        s_dataFolder = own;
        if (access(own.c_str(), W_OK) != 0) s_saveFolder = PlayerSaveFolder();
        return true;
    }
    // An installed game: the data is shared and read-only to the game, saves are the player's.
    const std::string parent = ParentOf(own);
    const std::string shared = (parent == "/" ? "" : parent) + "/share/quellmark";
    if (HoldsScenario(shared)) {
        s_dataFolder = shared;
        s_saveFolder = PlayerSaveFolder();
        return true;
    }
    std::fprintf(stderr,
                 "quellmark: the game data is missing: neither %s nor %s holds a Scenario folder. "
                 "Keep CG, Scenario and Sound beside the program, or install the game.\n",
                 own.c_str(), shared.c_str());
    return false;
}

const char* PlatDataFolder() { return s_dataFolder.c_str(); }
const char* PlatSaveFolder() { return s_saveFolder.c_str(); }

bool PlatEnterGameFolder() {
    char exe[4096];
    // The kernel's link names the real file, so a symlink such as /usr/games/quellmark still
    // finds the share folder of the real program.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        std::fprintf(stderr, "quellmark: cannot tell where the program is: %s\n", std::strerror(errno));
        return false;
    }
    exe[n] = 0;
    if (!PlatChooseGameFolders(exe)) return false;
    if (chdir(s_dataFolder.c_str()) != 0) {
        std::fprintf(stderr, "quellmark: cannot enter the game folder %s: %s\n", s_dataFolder.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

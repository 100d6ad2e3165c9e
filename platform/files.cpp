// files.cpp -- code page 932 text and game paths on a case-sensitive UTF-8 file system.
#include <dirent.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// A folder opens for reading on this system; a game file is never one.
FILE* OnlyRegularFile(FILE* f) {
    struct stat st;
    if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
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
    FILE* f = std::fopen(utf8, mode);
    if (!f && errno == ENOENT) {
        std::string found;
        if (!FindIgnoringCase(utf8, &found)) {
            errno = ENOENT;
            return nullptr;
        }
        f = std::fopen(found.c_str(), mode);
    }
    return OnlyRegularFile(f);
}

bool PlatEnterGameFolder() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash) return false;
    *slash = 0;
    return chdir(exe[0] ? exe : "/") == 0;
}

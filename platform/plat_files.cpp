// plat_files.cpp -- game paths and plain files, needing nothing but the C library: shared by
// the native platform and the browser's.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/plat_files.h"
#include "platform/platform.h"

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

}  // namespace

// Rebuilds the path one component at a time, taking an exact match first and otherwise the
// first entry of the folder that differs only in letter case.
bool PlatFindIgnoringCase(const std::string& path, std::string* found) {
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

FILE* PlatOpenGameFile(const char* sjisPath, const char* mode) {
    std::string utf8;
    if (!PlatGamePathToUtf8(sjisPath, &utf8)) {
        errno = EINVAL;
        return nullptr;
    }
    FILE* f = PlatOpenPlainFile(utf8.c_str(), mode);
    if (!f && errno == ENOENT) {
        std::string found;
        if (!PlatFindIgnoringCase(utf8, &found)) {
            errno = ENOENT;
            return nullptr;
        }
        f = PlatOpenPlainFile(found.c_str(), mode);
    }
    return f;
}

bool PlatGamePathToUtf8(const char* sjisPath, std::string* out) {
    char utf8[1024];
    if (!sjisPath || PlatSjisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) < 0) return false;
    for (char* p = utf8; *p; ++p)
        if (*p == '\\') *p = '/';
    *out = utf8;
    return true;
}

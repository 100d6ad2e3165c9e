// save_io.cpp -- writing a whole game file so that a crash or a full disk never leaves half
// of it: a temporary file beside it, flushed to the disk, then renamed over the old one.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// The name the file already has on disk when it differs only in letter case (a save copied
// from a case-insensitive system), so the rename replaces it instead of adding a twin.
std::string ExistingName(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string found = path;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, base.c_str()) == 0) {
                found = slash == std::string::npos ? std::string(entry->d_name) : folder + "/" + entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

}  // namespace

bool PlatWriteFileAtomic(const char* sjisPath, const void* data, size_t length) {
    char utf8[1024];
    if (!sjisPath || PlatSjisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) < 0) return false;
    for (char* p = utf8; *p; ++p)
        if (*p == '\\') *p = '/';
    const std::string target = ExistingName(utf8);
    const std::string temp = target + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, length, f) == length;
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder's entry is on the disk.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    if (DIR* dir = opendir(folder.c_str())) {
        fsync(dirfd(dir));
        closedir(dir);
    }
    return true;
}

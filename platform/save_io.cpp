// save_io.cpp -- writing a whole game file so that a crash or a full disk never leaves half
// of it: a temporary file beside it, flushed to the disk, then renamed over the old one; and
// the save folder, which is the game's own or the player's.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat_files.h"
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

// Creates the folder and any missing parent private to the player (0700), as the XDG rules
// ask of a data folder that does not exist yet; folders already there keep their modes.
bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool PlatReplaceFile(const char* path, const void* data, size_t length) {
    const std::string target = ExistingName(path);
    // A fresh name nobody could have prepared, made exclusively (O_CREAT | O_EXCL, which never
    // follows a link left in its place) and readable by the player alone (0600).
    std::string temp = target + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; ok && done < length;) {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder's entry is on the disk.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool PlatWriteFileAtomic(const char* sjisPath, const void* data, size_t length) {
    std::string utf8;
    return PlatGamePathToUtf8(sjisPath, &utf8) && PlatReplaceFile(utf8.c_str(), data, length);
}

FILE* PlatOpenSaveFile(const char* sjisName) {
    const std::string folder = PlatSaveFolder();
    if (folder.empty()) return PlatOpenGameFile(sjisName, "rb");
    std::string name;
    if (!PlatGamePathToUtf8(sjisName, &name)) {
        errno = EINVAL;
        return nullptr;
    }
    FILE* f = PlatOpenPlainFile(ExistingName(folder + "/" + name).c_str(), "rb");
    // A game folder that cannot take saves may still hold the player's earlier ones: they are
    // read from there until the first save writes them into the player's folder.
    if (!f && errno == ENOENT) return PlatOpenGameFile(sjisName, "rb");
    return f;
}

bool PlatWriteSaveFile(const char* sjisName, const void* data, size_t length) {
    const std::string folder = PlatSaveFolder();
    if (folder.empty()) return PlatWriteFileAtomic(sjisName, data, length);
    std::string name;
    return PlatGamePathToUtf8(sjisName, &name) && MakeFolders(folder) && PlatReplaceFile((folder + "/" + name).c_str(), data, length);
}

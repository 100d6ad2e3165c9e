// settings.cpp -- the player's settings: `key = value` lines in
// $XDG_CONFIG_HOME/quellmark/settings.ini (~/.config/quellmark/settings.ini). The file is
// read afresh on every look-up and replaced whole on every change, so there is no copy to
// go stale. Anything odd about it (missing, unreadable, huge, garbled) reads as defaults.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/plat_files.h"
#include "platform/platform.h"

namespace {

// A settings file is a handful of lines; anything bigger is not ours to parse.
constexpr long kMaxSettingsBytes = 64 * 1024;

std::string s_settingsFolder;  // set by scripted runs: theirs instead of the player's

// The XDG rules: the variable counts only when it holds an absolute path.
std::string SettingsFolder() {
    if (!s_settingsFolder.empty()) return s_settingsFolder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quellmark";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/quellmark";
    return std::string();
}

// Keys are plain words, so no key can carry a line break or an '=' into the file.
bool ValidKey(const char* key) {
    if (!key || !*key) return false;
    for (const char* p = key; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return std::strlen(key) <= 64;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// The key of a `key = value` line, or "" for comments, blank and garbled lines.
std::string LineKey(const std::string& line, std::string* value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') return std::string();
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return std::string();
    if (value) *value = Trim(t.substr(eq + 1));
    return Trim(t.substr(0, eq));
}

enum class ReadResult { Missing, Read, Unusable };

// The file's lines. Missing is an empty file; Unusable (unreadable, not a plain file, too
// big, holding zero bytes) must neither be parsed nor overwritten.
ReadResult ReadLines(const std::string& path, std::vector<std::string>* lines) {
    lines->clear();
    FILE* f = PlatOpenPlainFile(path.c_str(), "rb");
    if (!f) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettingsBytes) {
        std::fclose(f);
        return ReadResult::Unusable;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        if (long(text.size()) > kMaxSettingsBytes) break;  // grew while we read it
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || long(text.size()) > kMaxSettingsBytes || text.find('\0') != std::string::npos)
        return ReadResult::Unusable;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines->push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return ReadResult::Read;
}

// A whole decimal number that fits an int; nothing else counts.
bool ParseInt(const std::string& s, int* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno || v < INT_MIN || v > INT_MAX) return false;
    *out = int(v);
    return true;
}

bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        if (mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SettingsPath() {
    const std::string folder = SettingsFolder();
    return folder.empty() ? folder : folder + "/settings.ini";
}

}  // namespace

void PlatSetSettingsFolder(const char* utf8Folder) { s_settingsFolder = utf8Folder ? utf8Folder : ""; }

int PlatSettingInt(const char* key, int fallback) {
    const std::string path = SettingsPath();
    std::vector<std::string> lines;
    if (!ValidKey(key) || path.empty() || ReadLines(path, &lines) != ReadResult::Read) return fallback;
    int result = fallback;
    for (const std::string& line : lines) {
        std::string value;
        int v;
        if (LineKey(line, &value) == key && ParseInt(value, &v)) result = v;  // the last one counts
    }
    return result;
}

bool PlatSetSettingInt(const char* key, int value) {
    const std::string folder = SettingsFolder();
    if (!ValidKey(key) || folder.empty()) return false;
    const std::string path = folder + "/settings.ini";
    std::vector<std::string> lines;
    if (ReadLines(path, &lines) == ReadResult::Unusable) return false;
    // Other keys, comments and lines we do not understand stay as they were.
    const std::string ours = std::string(key) + " = " + std::to_string(value);
    bool placed = false;
    std::string text;
    for (const std::string& line : lines) {
        if (LineKey(line, nullptr) == key) {
            if (placed) continue;  // an older twin of the key
            text += ours + "\n";
            placed = true;
            continue;
        }
        text += line + "\n";
    }
    if (!placed) text += ours + "\n";
    // A file the readers would refuse as too big is never written: it would lose every setting.
    if (long(text.size()) > kMaxSettingsBytes) return false;
    return MakeFolders(folder) && PlatReplaceFile(path.c_str(), text.data(), text.size());
}

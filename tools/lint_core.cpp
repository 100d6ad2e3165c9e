// lint_core.cpp -- walks a scenario page by page as the engine fills and steps it, and says
// where it breaks the engine's limits or names what does not exist.
#include "tools/lint_core.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "audio/sound.h"
#include "common/texts.h"
#include "gfx/images.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/scenario_file.h"
#include "script/tags.h"
#include "tools/scenario_pack_core.h"
#include "tools/tool_files.h"

namespace {

constexpr int kPageBytes = kPageFill;
constexpr int kTagBytes = kTagTextMax;
constexpr int kLabelBytes = kLabelNameSize - 1;

// For messages only. Three UTF-8 bytes per input byte covers any code page 932 character, with
// room for the terminator. Text that fails to convert is named "(unreadable)".
std::string Utf8(const std::string& sjis) {
    std::string out(sjis.size() * 3 + 16, '\0');
    const int n = PlatSjisToUtf8(sjis.data(), sjis.size(), &out[0], out.size());
    if (n < 0) return "(unreadable)";
    out.resize(size_t(n));
    return out;
}

// State shared by the passes. t is the unscrambled scenario, held by reference, so it must outlive
// the Linter. labels are filled before any page is checked. targets are gathered during the page
// walk and looked up after it, so forward jumps resolve. line is the running line number.
struct Linter {
    const std::string& t;
    const LintOptions& options;
    std::vector<LintMessage>* out;
    std::map<std::string, int> labels;                        // name -> line of the first
    std::vector<std::pair<std::string, int>> targets;         // jump and link targets
    std::set<std::string> missingFiles;
    int line = 1;

    void Error(int at, const std::string& text) { out->push_back({at, true, text}); }
    void Warn(int at, const std::string& text) { out->push_back({at, false, text}); }
    unsigned char At(size_t i) const { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0; }
};

// Labels as the engine's searches find them: every star not written straight after '='.
void CollectLabels(Linter& L) {
    // Own line counter, separate from L.line, because this pass runs over the whole text before
    // the page walk starts.
    int line = 1;
    bool lineStart = true;
    for (size_t i = 0; i < L.t.size(); ++i) {
        const unsigned char b = L.At(i);
        if (b == '*' && (i == 0 || L.t[i - 1] != '=')) {
            // The name runs to the line end or a '|', with a trailing CR dropped: "*start\r\n"
            // gives "start". A star in mid-line still defines a label, but only a star at a line
            // start has its name checked.
            size_t end = i + 1;
            while (end < L.t.size() && L.t[end] != '\n' && L.t[end] != '|') ++end;
            size_t nameEnd = end;
            if (nameEnd > i + 1 && L.t[nameEnd - 1] == '\r') --nameEnd;
            const std::string name = L.t.substr(i + 1, nameEnd - i - 1);
            if (lineStart) {
                // Names the program itself looks for: the start and the escape scenes' targets.
                bool programTarget = false;
                // Program targets are exempt only from the single-byte rule; their length and
                // emptiness are still checked.
                for (const char* label : kProgramLabels) programTarget = programTarget || name == label;
                if (name.size() > size_t(kLabelBytes))
                    L.Error(line, "label name is " + std::to_string(name.size()) + " bytes; at most " +
                                      std::to_string(kLabelBytes));
                bool wide = false;
                for (unsigned char c : name) wide = wide || c >= 0x80;
                if (wide && !programTarget)
                    L.Error(line, "label *" + Utf8(name) + " is not in single-byte characters");
                if (name.empty()) L.Error(line, "label without a name");
            }
            // The first definition wins; a duplicate keeps the earlier line and draws no message.
            if (!L.labels.count(name)) L.labels[name] = line;
        }
        if (b == '\n') ++line;
        lineStart = b == '\n';
        if (b >= 0x80) {
            ++i;  // the second byte of a two-byte character is never a star or a line end
            lineStart = false;
        }
    }
}

bool GameFileExists(const LintOptions& o, const std::string& sjisPath) {
    // Converted before the backslashes are replaced, so a 0x5C second byte of a two-byte character
    // is not taken for a separator. For example, .\CG\a.tis becomes gameDir + "/CG/a.tis".
    std::string utf8 = Utf8(sjisPath);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    if (utf8.rfind("./", 0) == 0) utf8 = utf8.substr(2);
    struct stat st;
    return stat((o.gameDir + "/" + utf8).c_str(), &st) == 0;
}

void RequireFile(Linter& L, int line, const std::string& sjisPath) {
    // An empty gameDir turns every file check off; the picture range and sound table checks still
    // run.
    if (L.options.gameDir.empty() || GameFileExists(L.options, sjisPath)) return;
    L.Error(line, "missing file " + Utf8(sjisPath) + " in " + L.options.gameDir);
}

void RequirePicture(Linter& L, int line, bool background, int n) {
    const int count = background ? kBackgroundCount : kCharacterCount;
    if (n < 0 || n >= count) {
        L.Error(line, std::string(background ? "background " : "character picture ") + std::to_string(n) +
                          " is outside the game's table");
        return;
    }
    char path[256];
    if (background)
        BackgroundPath(n, path);
    else
        CharacterPath(n, path);
    RequireFile(L, line, path);
}

void RequireSound(Linter& L, int line, int n) {
    const char* path = SoundFilePath(n);
    // A null path means no sound has that number.
    if (!path) {
        L.Error(line, "sound " + std::to_string(n) + " is not one the game loads");
        return;
    }
    RequireFile(L, line, path);
}

// Splits a tag's inside ("image 3 layer=base") by the engine's attribute separators.
std::vector<std::string> Tokens(const std::string& inside) {
    std::vector<std::string> tokens;
    std::string cur;
    for (char c : inside) {
        // The c != 0 test is needed because strchr finds the terminating NUL when asked for 0, so
        // a NUL byte would otherwise split tokens.
        if (std::strchr(TagDelimiters, c) && c != 0) {
            if (!cur.empty()) tokens.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) tokens.push_back(cur);
    return tokens;
}

int Number(const std::string& token) { return int(ReadNumber(token.c_str())); }

// What a known tag names: targets, pictures, sounds, and the [if] it opens or closes.
void CheckTag(Linter& L, int line, const std::string& name, const std::string& inside, int* ifOpenLine) {
    const std::vector<std::string> tok = Tokens(inside);
    // Looks only from the second token on, so the tag name itself is never matched. A missing
    // attribute gives an empty string, which for "layer" means a character picture.
    auto value = [&](const char* attr) -> std::string {
        for (size_t i = 1; i + 1 < tok.size(); ++i)
            if (tok[i] == attr) return tok[i + 1];
        return std::string();
    };
    if (name == "jump") {
        // The first quote after "target" opens the value and the next one closes it. At least one
        // byte must lie between them and the first must be '*', which is dropped: target="*end"
        // stores "end".
        const size_t at = inside.find("target");
        const size_t q = at == std::string::npos ? at : inside.find('"', at);
        const size_t e = q == std::string::npos ? q : inside.find('"', q + 1);
        if (q == std::string::npos || e == std::string::npos || q + 1 >= e || inside[q + 1] != '*') {
            L.Error(line, "[jump] needs target=\"*label\"");
            return;
        }
        L.targets.push_back({inside.substr(q + 2, e - q - 2), line});
    } else if (name == "link") {
        const size_t eq = inside.find('=');
        // The tag must start exactly "link target=", so the first '=' is at offset 11 and the
        // target is the rest of the tag: "link target=*menu" stores "menu".
        if (inside.compare(0, 12, "link target=") != 0 || eq + 1 >= inside.size() || inside[eq + 1] != '*') {
            L.Error(line, "[link] needs target=*label");
            return;
        }
        L.targets.push_back({inside.substr(eq + 2), line});
    } else if (name == "if") {
        // A single slot: an inner [if] overwrites the outer line, and one [endif] clears it.
        if (*ifOpenLine) L.Warn(line, "[if] inside an [if]: the first [endif] closes both");
        *ifOpenLine = line;
    } else if (name == "endif") {
        *ifOpenLine = 0;
    } else if (name == "image") {
        const int n = tok.size() > 1 ? Number(tok[1]) : 0;
        RequirePicture(L, line, value("layer") == "base", n);
    } else if (name == "gameover") {
        RequirePicture(L, line, true, tok.size() > 1 ? Number(tok[1]) : 0);
    } else if (name == "playse" || name == "playbgm") {
        // These two take every digit after the name, skipping anything else.
        int n = 0;
        // Digits join across gaps: "playse 1 2" gives sound 12.
        for (char c : inside.substr(name.size()))
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        RequireSound(L, line, n);
    } else if (name == "createtx") {
        const int n = tok.size() > 1 ? Number(tok[1]) : 0;
        // Shorter rows are padded with null pointers, which the loop skips.
        const char* sets[3][4] = {{"slg1-0"}, {"slg2-0", "slg2-1", "slg2-2", "slg2-3"}, {"slg3-0", "slg3-1"}};
        if (n < 1 || n > 3) {
            L.Warn(line, "[createtx " + std::to_string(n) + "] loads nothing");
            return;
        }
        for (const char* f : sets[n - 1])
            if (f) RequireFile(L, line, std::string(".\\CG\\") + f + ".tis");
    }
}

// One page, from its first shown byte to its [ct] (or the end of the text). Returns where
// the next page's leading skip begins.
size_t CheckPage(Linter& L, size_t i) {
    // bytes follows the engine's page buffer: two per two-byte character, one per line end or
    // forced break, a tag's whole length, and comment and label lines in full. row counts window
    // lines from 0; lastTextRow is the last row with shown text, or -1 if there is none.
    const int pageLine = L.line;
    int bytes = 0, column = 0, row = 0, lastTextRow = -1, ifOpenLine = 0;
    bool sizeReported = false;
    int singleByteLine = 0;
    while (i < L.t.size()) {
        const unsigned char b = L.At(i);
        if (b >= 0x80) {
            bytes += 2;
            lastTextRow = row;
            // column counts characters on the window line; at kCharsPerLine a break costs one byte
            // and a row. look is the byte after the character or, when a tag follows at once, the
            // byte two past its ']'. Only a '\n' there means the source line ends anyway.
            if (++column == kCharsPerLine) {
                // The engine breaks the line unless the source line ends here anyway.
                size_t look = i + 2;
                if (L.At(look) == '[') {
                    const size_t close = L.t.find(']', look);
                    look = close == std::string::npos ? L.t.size() : close + 2;
                }
                if (L.At(look) != '\n') {
                    ++bytes;
                    ++row;
                    column = 0;
                }
            }
            // A lead byte at the very end steps past the text, which ends the loop.
            i += 2;
        } else if (b == '\n') {
            ++bytes;
            ++row;
            column = 0;
            ++L.line;
            ++i;
        } else if (b == '[') {
            const size_t close = L.t.find(']', i);
            if (close == std::string::npos) {
                L.Error(L.line, "tag never closed with ']'");
                return L.t.size();
            }
            const std::string inside = L.t.substr(i + 1, close - i - 1);
            const int tagLine = L.line;
            const size_t lineEnd = inside.find_first_of("\r\n");
            // When the ']' is on a later line, the error is given at the tag's first line. The
            // bytes and line ends up to that ']' are still counted so later line numbers stay
            // right, but it is not checked as a tag.
            if (lineEnd != std::string::npos) {
                L.Error(tagLine, "tag [" + Utf8(inside.substr(0, lineEnd)) + " runs past its line: a ']' is missing");
                for (char c : inside) L.line += c == '\n';
                bytes += int(close - i + 1);
                i = close + 1;
                continue;
            }
            for (char c : inside) L.line += c == '\n';
            const size_t nameEnd = inside.find_first_of(" ]");
            const std::string name = inside.substr(0, nameEnd);
            if (close - i + 1 > size_t(kTagBytes))
                L.Error(tagLine, "tag [" + Utf8(name) + "] is " + std::to_string(close - i + 1) + " bytes; at most " +
                                      std::to_string(kTagBytes));
            bytes += int(close - i + 1);
            i = close + 1;
            if (name == "ct") {
                // Reported at the [if]'s own line, not at the [ct].
                if (ifOpenLine) L.Error(ifOpenLine, "[if] not closed by [endif] before the page's [ct]");
                ifOpenLine = 0;
                break;
            }
            if (!IsKnownTag(name.c_str())) {
                L.Error(tagLine, "unknown tag [" + Utf8(name) + "] (it would be shown as text)");
                // Shown as text, it makes this row one that needs window space.
                lastTextRow = row;
                continue;
            }
            CheckTag(L, tagLine, name, inside, &ifOpenLine);
        } else if (b == ';' || b == '*') {
            // A comment or label line is cut with its line end: it takes no window line.
            while (i < L.t.size() && L.t[i] != '\n') {
                ++bytes;
                ++i;
            }
            if (i < L.t.size()) {
                ++bytes;
                ++L.line;
                ++i;
                column = 0;
            }
        } else if (b == '\\') {
            i += 3;  // a line join drops itself and its CR LF
            // Adds no bytes to the page; only the line count moves.
            ++L.line;
        } else {
            ++bytes;
            // Counted, with a warning given at most once per source line; CR and NUL are counted
            // silently.
            if (b != '\r' && b != 0 && singleByteLine != L.line) {
                singleByteLine = L.line;
                L.Warn(L.line, std::string("single-byte character '") + char(b) + "' in the text is not shown");
            }
            ++i;
        }
        // Reported once per page, at its first line, naming the line the walk had reached when the
        // limit was crossed.
        if (bytes > kPageBytes && !sizeReported) {
            sizeReported = true;
            L.Error(pageLine, "page is longer than " + std::to_string(kPageBytes) + " bytes (it runs on to line " +
                                    std::to_string(L.line) + ")");
        }
    }
    if (ifOpenLine) L.Error(ifOpenLine, "[if] not closed by [endif] before the end of the text");
    // Rows count from 0, so a last text row of 3 needs 4 window lines; a page with no text needs
    // none.
    if (lastTextRow + 1 > kLinesPerWindow)
        L.Warn(pageLine, "page needs " + std::to_string(lastTextRow + 1) + " window lines; the window shows " +
                             std::to_string(kLinesPerWindow));
    return i;
}

}  // namespace

// Three passes over the same text: a byte scan with its own line counter, label collection, then
// the page walk from the top. The targets are checked last, against every label.
void LintScenarioText(const std::string& sjis, const LintOptions& options, std::vector<LintMessage>* messages) {
    Linter L{sjis, options, messages};
    for (size_t i = 0, line = 1; i < sjis.size(); ++i) {
        if (uint8_t(sjis[i]) == kScenarioReservedByte) L.Error(int(line), "byte 0xFF cannot be stored in a scenario");
        if (sjis[i] == '\n') ++line;
    }
    CollectLabels(L);
    size_t i = 0;
    while (i < sjis.size()) {
        // Leading skip: single-byte bytes other than '[' before the page's first character.
        while (i < sjis.size() && L.At(i) < 0x80 && L.At(i) != '[') {
            // Skipped bytes count toward no page, but their line ends still advance L.line.
            if (L.At(i) == '\n') ++L.line;
            ++i;
        }
        if (i >= sjis.size()) break;
        i = CheckPage(L, i);
    }
    for (const auto& target : L.targets)
        if (!L.labels.count(target.first)) L.Error(target.second, "no label *" + Utf8(target.first) + " to go to");
}

// Returns false only when the file cannot be read; everything else, packing errors included,
// becomes messages.
bool LintScenarioFile(const std::string& path, const LintOptions& options, std::vector<LintMessage>* messages) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    std::string sjis;
    // The suffix is matched case-sensitively: "a.tis" is read as packed, "a.TIS" as text.
    const bool packed = path.size() > 4 && path.compare(path.size() - 4, 4, ".tis") == 0;
    if (packed) {
        for (uint8_t s : bytes) {
            // The end byte stops the text; anything after it is ignored.
            if (s == kScenarioEndByte) break;
            sjis += char(UnscrambleScenarioByte(s));
        }
    } else {
        std::vector<uint8_t> stored;
        ScenarioTextError error;
        // The text is packed and then unscrambled so the lint sees the bytes the engine would
        // read. A packing error becomes the only message, and the page walk is skipped.
        if (!PackScenarioText(std::string(bytes.begin(), bytes.end()), &stored, &error)) {
            messages->push_back({error.line, true, error.message});
            return true;
        }
        for (uint8_t s : stored) sjis += char(UnscrambleScenarioByte(s));
    }
    LintScenarioText(sjis, options, messages);
    return true;
}

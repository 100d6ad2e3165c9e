// playtest.cpp -- qmtool playtest: runs the real game headless on a virtual clock with scripted
// input, checks conditions, writes a per-frame trace and screenshots.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/shell.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tools/commands.h"
#include "tools/playtest_probe.h"

namespace {

// How long 'story' waits for the title to come up: ten seconds of frames.
constexpr long kStoryWaitFrames = 600;

// There is one value per script command word. 'until' and 'advance until' share a parse path but
// keep separate ops, so Run knows whether to click while waiting.
enum class Op { Include, Clock, Frames, Move, Click, RClick, Hold, Release, Key, KeyHold, Wheel, Story, Until, Advance, Choose, Expect, Shot, Wander, Quit, Aim, PickKey };

// Says what a condition tests. Which of Cond's fields carry its arguments depends on the kind, as
// ParseCond fills them.
enum class CondKind { Mode, TitleState, Waiting, Text, VarE, VarS, Playing, Music, Box, File, Pixel, Bright, Backlog, Offered, Skipping, Gain, Master, Setting, Saved };

// Field use by kind: a holds the mode, state, variable index, sound number, colour or bright
// count. b holds the expected value, the master level or the pixel tolerance. text holds quoted
// text, a preference name or a file name.
struct Cond {
    bool negate = false;
    CondKind kind = CondKind::Mode;
    long a = 0, b = 0;
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel conditions
    std::string text;
};

// One parsed script line. A 'repeat N' line is stored as N identical copies of its inner command.
struct Command {
    int file = 0;            // index into Runner::files
    int line = 0;
    Op op = Op::Frames;
    long n = 0;              // frames, clock, choice, max
    // -1 means no position was given, so a bare click keeps the pointer where it is. For 'wander',
    // x carries the seed instead.
    int x = -1, y = -1;      // a position when given
    bool right = false;      // hold/release right
    uint8_t key = 0;
    Cond cond;
    std::string name;        // shot name
    // Set for commands that step the game. ShotFollows stops its look-ahead at the first such
    // command.
    bool runsFrames = false;
};

// The whole run's state: the scripted input held between frames, the virtual clock base, the frame
// count and the output targets. Key states are stored as 0x80 for down and 0 for up.
struct Runner {
    std::vector<Command> commands;
    std::vector<std::string> files;  // the script and what it includes, as named in messages
    // Virtual milliseconds at frame 0. The 'clock' command replaces it, and Step adds the elapsed
    // frame time to it.
    uint32_t clock0 = 10000;
    long frame = 0;
    // The pointer starts at 400,300, the middle of the 800 by 600 area that Wander picks positions
    // from.
    int x = 400, y = 300;
    bool left = false, right = false;
    uint8_t keys[256] = {};
    FILE* trace = nullptr;
    std::string shotsDir;
    std::string gameDir;
    // Says whether the most recent stepped frame was rendered. Pixel and bright conditions and
    // shots fail without it.
    bool renderedLast = false;
    // Set by the Escape key; the main loop stops before the next command once it is set.
    bool closed = false;
};

// ---- script parsing ----------------------------------------------------------------------

std::vector<std::string> SplitWords(const std::string& s, std::string* quoted, bool* hasQuoted) {
    // Splits on spaces and tabs. A double-quoted span becomes the single marker word \" and its
    // contents go to *quoted, so quoted text may hold spaces. For example, text "a b" gives the
    // words text and \" with quoted set to a b.
    std::vector<std::string> words;
    *hasQuoted = false;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        // Only one quoted text per line is kept: a later quoted span overwrites an earlier one. An
        // unclosed quote runs to the end of the line.
        if (s[i] == '"') {
            size_t end = s.find('"', i + 1);
            if (end == std::string::npos) end = s.size();
            *quoted = s.substr(i + 1, end - i - 1);
            *hasQuoted = true;
            words.push_back("\"");
            i = end + 1;
            continue;
        }
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Accepts only a whole base-10 long. Trailing characters such as "12x" fail, as does overflow; a
// leading sign passes.
bool ParseNumber(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // errno is cleared first because strtol sets it only on overflow, so a stale value would
    // reject a good number.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno) return false;
    *out = v;
    return true;
}

// Parses words[i..] as a condition; sets *next past it.
bool ParseCond(const std::vector<std::string>& w, size_t i, const std::string& quoted, bool hasQuoted, Cond* c,
               size_t* next, std::string* why) {
    // Each leading 'not' toggles the flag, so 'not not' cancels out.
    c->negate = false;
    while (i < w.size() && w[i] == "not") {
        c->negate = !c->negate;
        ++i;
    }
    if (i >= w.size()) {
        *why = "missing condition";
        return false;
    }
    const std::string& k = w[i];
    // These helpers only fill *why and return false on failure; *next is set by the branch that
    // succeeds.
    auto number = [&](size_t j, long* out) {
        if (j >= w.size() || !ParseNumber(w[j], out)) {
            *why = "condition '" + k + "' needs a number";
            return false;
        }
        return true;
    };
    // The quoted text must sit at word j as the \" marker; the text itself comes from the line's
    // kept quoted span.
    auto text = [&](size_t j) {
        if (j >= w.size() || w[j] != "\"" || !hasQuoted) {
            *why = "condition '" + k + "' needs a quoted text";
            return false;
        }
        c->text = quoted;
        return true;
    };
    if (k == "mode") {
        c->kind = CondKind::Mode;
        if (!number(i + 1, &c->a)) return false;
        *next = i + 2;
    } else if (k == "title-state") {
        c->kind = CondKind::TitleState;
        if (!number(i + 1, &c->a)) return false;
        *next = i + 2;
    } else if (k == "waiting") {
        c->kind = CondKind::Waiting;
        *next = i + 1;
    } else if (k == "text" || k == "box" || k == "backlog" || k == "offered") {
        c->kind = k == "text" ? CondKind::Text : k == "box" ? CondKind::Box : k == "backlog" ? CondKind::Backlog : CondKind::Offered;
        if (!text(i + 1)) return false;
        *next = i + 2;
    } else if (k == "skipping") {
        c->kind = CondKind::Skipping;
        *next = i + 1;
    } else if (k == "var") {
        // The variable word must be e.N or s.N with N a number. For example, 'var e.3 1' gives
        // kind VarE with a=3 and b=1.
        if (i + 2 >= w.size() || w[i + 1].size() < 3 || (w[i + 1][0] != 'e' && w[i + 1][0] != 's') ||
            w[i + 1][1] != '.' || !ParseNumber(w[i + 1].substr(2), &c->a) || !ParseNumber(w[i + 2], &c->b)) {
            *why = "condition 'var' needs e.N or s.N and a value";
            return false;
        }
        c->kind = w[i + 1][0] == 'e' ? CondKind::VarE : CondKind::VarS;
        *next = i + 3;
    } else if (k == "playing" || k == "music") {
        c->kind = k == "playing" ? CondKind::Playing : CondKind::Music;
        if (!number(i + 1, &c->a)) return false;
        *next = i + 2;
    } else if (k == "pixel") {
        // pixel X Y RRGGBB [TOLERANCE]: the last rendered frame's pixel, each channel within it
        c->kind = CondKind::Pixel;
        // The tolerance defaults to 8 per channel when none is given.
        c->b = 8;
        char* end = nullptr;
        // The colour must be exactly six hex digits, read by strtol in base 16. The comma
        // expression parses first and then rejects any character left over, so "ff8000" gives
        // a=0xff8000.
        if (i + 3 >= w.size() || !ParseNumber(w[i + 1], &c->x0) || !ParseNumber(w[i + 2], &c->y0) ||
            w[i + 3].size() != 6 || (c->a = std::strtol(w[i + 3].c_str(), &end, 16), *end)) {
            *why = "condition 'pixel' needs X Y RRGGBB";
            return false;
        }
        *next = i + 4;
        // A fifth word is taken as the tolerance only if it is a number other than 'max'. In
        // 'until pixel 10 20 ffffff max 60', 'max 60' is left for ParseMax.
        if (i + 4 < w.size() && w[i + 4] != "max" && ParseNumber(w[i + 4], &c->b)) *next = i + 5;
    } else if (k == "bright") {
        // bright X0 Y0 X1 Y1 N: at least N pixels of the rectangle are near white (text, light)
        c->kind = CondKind::Bright;
        if (i + 5 >= w.size() || !ParseNumber(w[i + 1], &c->x0) || !ParseNumber(w[i + 2], &c->y0) ||
            !ParseNumber(w[i + 3], &c->x1) || !ParseNumber(w[i + 4], &c->y1) || !ParseNumber(w[i + 5], &c->a)) {
            *why = "condition 'bright' needs X0 Y0 X1 Y1 N";
            return false;
        }
        *next = i + 6;
    } else if (k == "gain") {
        // gain N P: the mixer holds sound N (its first channel) at P percent of full
        c->kind = CondKind::Gain;
        if (!number(i + 1, &c->a) || !number(i + 2, &c->b)) return false;
        *next = i + 3;
    } else if (k == "master") {
        c->kind = CondKind::Master;
        // The master level goes in b alone; Holds compares it with the mixer's value for sound -1.
        if (!number(i + 1, &c->b)) return false;
        *next = i + 2;
    } else if (k == "setting" || k == "saved") {
        // setting NAME V: the preference in force; saved NAME V: the key's line in settings.ini
        c->kind = k == "setting" ? CondKind::Setting : CondKind::Saved;
        // NAME is taken as a bare word; a quoted NAME would be stored as the \" marker itself.
        if (i + 1 >= w.size() || !number(i + 2, &c->b)) {
            *why = "condition '" + k + "' needs a NAME and a value";
            return false;
        }
        c->text = w[i + 1];
        *next = i + 3;
    } else if (k == "file") {
        c->kind = CondKind::File;
        if (i + 1 >= w.size()) {
            *why = "condition 'file' needs a name";
            return false;
        }
        // A file name may be bare or quoted; a quoted one may contain spaces.
        c->text = w[i + 1] == "\"" ? quoted : w[i + 1];
        *next = i + 2;
    } else {
        *why = "unknown condition '" + k + "'";
        return false;
    }
    return true;
}

// With nothing left after the condition, the limit is 36000 frames, which is ten minutes at Step's
// 60 frames a second. Otherwise the line must end with exactly 'max N', where N is above zero.
bool ParseMax(const std::vector<std::string>& w, size_t i, long* max, std::string* why) {
    *max = 36000;
    if (i == w.size()) return true;
    if (i + 2 == w.size() && w[i] == "max" && ParseNumber(w[i + 1], max) && *max > 0) return true;
    *why = "expected 'max N' after the condition";
    return false;
}

// The longest run 'repeat' writes out, and how deep includes may nest.
constexpr long kMaxRepeat = 100000;
constexpr int kMaxIncludeDepth = 8;

// The text after the first `words` words of s.
std::string AfterWords(const std::string& s, int words) {
    // Skips the leading blanks and then one word per count, keeping the blanks before the next
    // word. For example, AfterWords("repeat 3 frames 2", 2) gives " frames 2".
    size_t i = 0;
    for (int k = 0; k < words; ++k) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    }
    return s.substr(i);
}

// Parses one line into *cmd; *times says how often it runs ('repeat N COMMAND').
bool ParseLine(const std::string& raw, Command* cmd, long* times, bool* empty, std::string* why) {
    // A # starts a comment only outside double quotes, so quoted text may contain #.
    std::string s = raw;
    size_t hash = std::string::npos;
    bool inQuote = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') inQuote = !inQuote;
        if (s[i] == '#' && !inQuote) {
            hash = i;
            break;
        }
    }
    if (hash != std::string::npos) s.resize(hash);
    // The CR left by CR LF line ends is removed after the comment cut.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::string quoted;
    bool hasQuoted = false;
    std::vector<std::string> w = SplitWords(s, &quoted, &hasQuoted);
    *empty = w.empty();
    *times = 1;
    if (w.empty()) return true;
    const std::string& op = w[0];
    if (op == "repeat") {
        long n = 0;
        bool innerEmpty = false;
        long innerTimes = 1;
        if (w.size() < 3 || !ParseNumber(w[1], &n) || n < 1 || n > kMaxRepeat) {
            *why = "'repeat' needs a count from 1 to " + std::to_string(kMaxRepeat) + " and a command";
            return false;
        }
        // These three are refused because LoadScript stores a repeated command as plain copies. An
        // include is loaded only once whatever its count, and a clock may only come first.
        if (w[2] == "repeat" || w[2] == "include" || w[2] == "clock") {
            *why = "'repeat' cannot repeat '" + w[2] + "'";
            return false;
        }
        // The rest of the line is parsed as an ordinary command into *cmd. Its own count stays 1,
        // since a nested repeat was refused above.
        if (!ParseLine(AfterWords(s, 2), cmd, &innerTimes, &innerEmpty, why)) return false;
        *times = n;
        return true;
    }
    // With optional set, a bare command with no X Y succeeds and leaves cmd->x at -1. Otherwise
    // exactly two numbers must end the line.
    auto xy = [&](size_t i, bool optional) {
        if (optional && w.size() == i) return true;
        long x, y;
        if (w.size() != i + 2 || !ParseNumber(w[i], &x) || !ParseNumber(w[i + 1], &y)) {
            *why = "'" + op + "' needs X Y";
            return false;
        }
        cmd->x = int(x);
        cmd->y = int(y);
        return true;
    };
    // Exactly one number of at least min: 'frames' needs 1 or more, while 'clock' and 'choose'
    // accept 0.
    auto count = [&](long min) {
        if (w.size() != 2 || !ParseNumber(w[1], &cmd->n) || cmd->n < min) {
            *why = "'" + op + "' needs a number";
            return false;
        }
        return true;
    };
    size_t next = 0;
    if (op == "include") {
        // include FILE: its commands run here; FILE is found beside the including script.
        cmd->op = Op::Include;
        if (w.size() != 2) {
            *why = "'include' needs a FILE";
            return false;
        }
        cmd->name = w[1] == "\"" ? quoted : w[1];
        if (cmd->name.empty()) {
            *why = "'include' needs a FILE";
            return false;
        }
        return true;
    } else if (op == "clock") {
        cmd->op = Op::Clock;
        return count(0);
    } else if (op == "frames") {
        cmd->op = Op::Frames;
        cmd->runsFrames = true;
        return count(1);
    } else if (op == "move") {
        cmd->op = Op::Move;
        return xy(1, false);
    } else if (op == "click" || op == "rclick") {
        cmd->op = op == "click" ? Op::Click : Op::RClick;
        cmd->runsFrames = true;
        return xy(1, true);
    } else if (op == "hold" || op == "release") {
        cmd->op = op == "hold" ? Op::Hold : Op::Release;
        if (w.size() != 2 || (w[1] != "left" && w[1] != "right")) {
            *why = "'" + op + "' needs left or right";
            return false;
        }
        cmd->right = w[1] == "right";
        return true;
    } else if (op == "key") {
        // key NAME: pressed for a frame and released for one; key NAME down|up: held or let go
        static const struct {
            const char* name;
            uint8_t key;
        } kKeys[] = {{"F1", kKeyF1},         {"ESCAPE", kKeyEscape}, {"A", kKeyA},
                     {"RETURN", kKeyReturn}, {"SPACE", kKeySpace},   {"PAGEUP", kKeyPageUp},
                     {"PAGEDOWN", kKeyPageDown}, {"CTRL", kKeyLeftCtrl}, {"M", kKeyM},
                     {"P", kKeyP},           {"BACKSPACE", kKeyBackspace}, {"UP", kKeyArrowUp},
                     {"DOWN", kKeyArrowDown}, {"LEFT", kKeyArrowLeft}, {"RIGHT", kKeyArrowRight}};
        // 'key NAME down|up' sets or clears the key without running a frame; n carries 1 for down
        // and 0 for up.
        const bool hold = w.size() == 3 && (w[2] == "down" || w[2] == "up");
        cmd->op = hold ? Op::KeyHold : Op::Key;
        cmd->runsFrames = !hold;
        cmd->n = hold && w[2] == "down";
        // A plain press needs exactly two words. A third word other than down or up fails every
        // match and falls through to the error.
        for (const auto& k : kKeys)
            if ((w.size() == 2 || hold) && w[1] == k.name) {
                cmd->key = k.key;
                return true;
            }
        *why = "'key' takes F1, ESCAPE, A, RETURN, SPACE, PAGEUP, PAGEDOWN, CTRL, M, P, BACKSPACE, UP, DOWN, LEFT "
               "or RIGHT, alone or with down|up";
        return false;
    } else if (op == "wheel") {
        // wheel up|down N: N notches turned within one frame
        cmd->op = Op::Wheel;
        cmd->runsFrames = true;
        if (w.size() != 3 || (w[1] != "up" && w[1] != "down") || !ParseNumber(w[2], &cmd->n) || cmd->n < 1 ||
            cmd->n > 1000) {
            *why = "'wheel' needs up or down and a number of notches";
            return false;
        }
        // Down notches are stored negative, so 'wheel down 3' gives n = -3 as handed to
        // PlatSetScriptedWheel.
        if (w[1] == "down") cmd->n = -cmd->n;
        return true;
    } else if (op == "story") {
        cmd->op = Op::Story;
        cmd->runsFrames = true;
        // 'story' takes no arguments. Extra words fail with an empty *why, so LoadScript reports
        // 'bad command'; 'quit' and 'pick-key' behave the same way.
        return w.size() == 1;
    } else if (op == "until" || (op == "advance" && w.size() > 1 && w[1] == "until")) {
        cmd->op = op == "until" ? Op::Until : Op::Advance;
        cmd->runsFrames = true;
        size_t start = op == "until" ? 1 : 2;
        return ParseCond(w, start, quoted, hasQuoted, &cmd->cond, &next, why) && ParseMax(w, next, &cmd->n, why);
    } else if (op == "choose") {
        cmd->op = Op::Choose;
        cmd->runsFrames = true;
        return count(0);
    } else if (op == "expect") {
        cmd->op = Op::Expect;
        if (!ParseCond(w, 1, quoted, hasQuoted, &cmd->cond, &next, why)) return false;
        // 'expect' never waits, so no words, 'max' included, may follow its condition.
        if (next != w.size()) {
            *why = "unexpected words after the condition";
            return false;
        }
        return true;
    } else if (op == "shot") {
        cmd->op = Op::Shot;
        // A slash is refused because Run builds the file path as the shots folder, a slash, the
        // name and ".png".
        if (w.size() != 2 || w[1].find('/') != std::string::npos) {
            *why = "'shot' needs a plain NAME";
            return false;
        }
        cmd->name = w[1];
        return true;
    } else if (op == "wander") {
        // wander N [seed S]: N frames of a player clicking about at random (soak testing)
        cmd->op = Op::Wander;
        cmd->runsFrames = true;
        long seed = 1;
        const bool ok = (w.size() == 2 || (w.size() == 4 && w[2] == "seed" && ParseNumber(w[3], &seed))) &&
                        ParseNumber(w[1], &cmd->n) && cmd->n > 0;
        if (!ok) {
            *why = "'wander' needs N [seed S]";
            return false;
        }
        // The seed rides in x, cut to int, and Wander mixes it into its generator's starting
        // state.
        cmd->x = int(seed);
        return true;
    } else if (op == "quit") {
        cmd->op = Op::Quit;
        return w.size() == 1;
    } else if (op == "aim") {
        // aim "S": the pointer onto the history's line that shows S
        cmd->op = Op::Aim;
        if (w.size() != 2 || w[1] != "\"" || !hasQuoted) {
            *why = "'aim' needs a quoted text";
            return false;
        }
        cmd->name = quoted;
        return true;
    } else if (op == "pick-key") {
        // pick-key: in the key ring, the ring that holds the right key, then that key
        cmd->op = Op::PickKey;
        cmd->runsFrames = true;
        return w.size() == 1;
    }
    *why = "unknown command '" + op + "'";
    return false;
}

// ---- running -----------------------------------------------------------------------------

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

bool BoxShownContaining(Runner& r, const std::string& s) {
    // Looks through every recorded box index from 0 to PlatMessageBoxCount() for s as a substring.
    // WriteTrace, by contrast, lists only the final entries.
    for (int i = 0; i < PlatMessageBoxCount(); ++i)
        if (std::strstr(PlatMessageBoxAt(i), s.c_str())) return true;
    return false;
}

bool Holds(Runner& r, const Cond& c) {
    // Checks the condition against the game's state as it is now and applies negate at the end;
    // nothing here steps a frame.
    bool v = false;
    switch (c.kind) {
        case CondKind::Mode: v = g_frameNo == c.a; break;
        case CondKind::TitleState: v = ProbeTitleState() == c.a; break;
        case CondKind::Waiting: v = ProbeWaiting(); break;
        case CondKind::Text: v = ProbeShownText().find(c.text) != std::string::npos; break;
        case CondKind::VarE: v = ProbeVariable('e', int(c.a), long(c.b)); break;
        case CondKind::VarS: v = ProbeVariable('s', int(c.a), long(c.b)); break;
        case CondKind::Playing: v = ProbePlaying(int(c.a)); break;
        case CondKind::Music: v = ProbeMusic() == c.a; break;
        case CondKind::Box: v = BoxShownContaining(r, c.text); break;
        case CondKind::Backlog: v = ProbeBacklogOpen() && ProbeBacklogText().find(c.text) != std::string::npos; break;
        case CondKind::Offered: {
            int x, y;
            // Holds only when the history has a line showing the text and ProbeBacklogOffered
            // holds at that line's point.
            v = ProbeBacklogLine(c.text, &x, &y) && ProbeBacklogOffered(x, y);
            break;
        }
        case CondKind::Skipping: v = ProbeSkipping(); break;
        // A relative path resolves inside the game folder, since CmdPlaytest has already changed
        // into it.
        case CondKind::File: v = access(c.text.c_str(), F_OK) == 0; break;
        case CondKind::Gain: v = ProbeMixerPercent(int(c.a)) == c.b; break;
        case CondKind::Master: v = ProbeMixerPercent(-1) == c.b; break;
        case CondKind::Setting: v = ProbePreference(c.text, false) == c.b; break;
        case CondKind::Saved: v = ProbePreference(c.text, true) == c.b; break;
        // Channels are compared a byte at a time, from blue at shift 0 to red at shift 16. Target
        // ff8000 with tolerance 8 accepts the pixel f88800 but not f68000. Without a rendered
        // frame the loop never runs and v stays false.
        case CondKind::Pixel: {
            const uint32_t p = PlatReadPixel(int(c.x0), int(c.y0));
            v = r.renderedLast;
            for (int shift = 0; shift < 24 && v; shift += 8)
                v = std::abs(int((p >> shift) & 0xff) - int((c.a >> shift) & 0xff)) <= c.b;
            break;
        }
        case CondKind::Bright: {
            long n = 0;
            // Counts the pixels in the half-open rectangle x0..x1 by y0..y1 whose three channels
            // are all at least 200. For example, 0 0 10 10 covers 100 pixels.
            for (long y = c.y0; y < c.y1; ++y)
                for (long x = c.x0; x < c.x1; ++x) {
                    const uint32_t p = PlatReadPixel(int(x), int(y));
                    n += ((p >> 16) & 0xff) >= 200 && ((p >> 8) & 0xff) >= 200 && (p & 0xff) >= 200;
                }
            v = r.renderedLast && n >= c.a;
            break;
        }
    }
    return c.negate ? !v : v;
}

void WriteTrace(Runner& r, uint32_t time) {
    if (!r.trace) return;
    std::string boxes = "[";
    const int total = PlatMessageBoxCount();
    for (int i = total - g_platFrame.messageBoxCount; i < total; ++i) {
        // Skips indexes below zero for the case where the frame's count exceeds the recorded
        // total.
        if (i < 0) continue;
        if (boxes.size() > 1) boxes += ",";
        boxes += JsonString(PlatMessageBoxAt(i));
    }
    boxes += "]";
    std::fprintf(r.trace,
                 "{\"frame\":%ld,\"time\":%u,\"mode\":%d,\"title_state\":%ld,\"running\":%d,\"waiting\":%s,"
                 "\"page\":%s,\"sounds\":%s,\"music\":%ld,\"boxes\":%s,\"pointer\":[%d,%d],\"draws\":%d",
                 r.frame, time, int(g_frameNo), ProbeTitleState(), ProbeRunning(),
                 ProbeWaiting() ? "true" : "false", JsonString(ProbeShownText()).c_str(),
                 ProbeSoundEventsJson().c_str(), ProbeMusic(), boxes.c_str(), r.x, r.y, g_platFrame.drawCount);
    // The reading aids only when one is in use, so plays without them trace as they always did.
    const std::string reading = ProbeReadingJson();
    if (!reading.empty()) std::fprintf(r.trace, ",\"reading\":%s", reading.c_str());
    std::fputs("}\n", r.trace);
}

// Runs one frame with the current scripted input.
void Step(Runner& r, bool render) {
    // Time comes from the frame count alone, at 60 frames a second. Frame 3 with clock0 at 10000
    // gives 10000 + 3000/60 = 10050 ms. The integer division makes the steps alternate between 16
    // and 17 ms.
    const uint32_t time = r.clock0 + uint32_t((r.frame * 1000) / 60);
    // The clock, input and render flag are all set before RunFrame reads them, and the trace is
    // written after it, so each trace line shows the state that frame left.
    PlatSetScriptedClock(time);
    PlatSetScriptedInput(r.x, r.y, r.left, r.right, r.keys);
    PlatSetRenderFrame(render);
    ProbeBeginFrame();
    RunFrame();
    WriteTrace(r, time);
    // Recorded for the pixel checks and for 'shot', which may only look at a frame that was
    // actually drawn.
    r.renderedLast = render;
    ++r.frame;
}

bool LooksAtPixels(const Command& c) {
    // Only expect, until and advance carry a condition; of those, only pixel and bright need
    // rendered frames.
    return (c.op == Op::Expect || c.op == Op::Until || c.op == Op::Advance) &&
           (c.cond.kind == CondKind::Pixel || c.cond.kind == CondKind::Bright);
}

// Whether a shot or a look at pixels follows before the next command that runs frames; a
// command that waits on pixels renders its own frames.
bool ShotFollows(const Runner& r, size_t index) {
    // A command that waits on pixels renders each frame it runs. Otherwise the look-ahead passes
    // over commands that run no frame. In "frames 30; move 10 10; shot a", the 30th frame is
    // rendered.
    if (LooksAtPixels(r.commands[index])) return true;
    for (size_t j = index + 1; j < r.commands.size(); ++j) {
        if (r.commands[j].op == Op::Shot || LooksAtPixels(r.commands[j])) return true;
        if (r.commands[j].runsFrames) return false;
    }
    return false;
}

// Takes two frames: the button is down for one unrendered frame, then back to its earlier state
// for a second frame that renders only if asked. Restoring 'was' keeps a held button held.
void Press(Runner& r, bool rightButton, bool renderLast) {
    bool& button = rightButton ? r.right : r.left;
    const bool was = button;
    button = true;
    Step(r, false);
    button = was;
    Step(r, renderLast);
}

// Runs frames until the condition holds; with advance, clicks whenever the story waits.
bool RunUntil(Runner& r, const Command& c, bool advance, bool render, std::string* why) {
    // The condition is checked before each step, so one that already holds costs no frames. A
    // click takes two frames, and the extra ++i counts both against the limit.
    for (long i = 0; i < c.n; ++i) {
        if (Holds(r, c.cond)) return true;
        // Clicks only while the story waits. With left already held, Press would bring no fresh
        // press, so a plain step runs instead.
        if (advance && ProbeWaiting() && !r.left) {
            const int sx = r.x, sy = r.y;
            // The click goes to the probe's neutral point, and the pointer is put back afterwards
            // so later commands keep their aim.
            ProbeNeutralPoint(&r.x, &r.y);
            Press(r, false, render);
            r.x = sx, r.y = sy;
            ++i;
        } else {
            Step(r, render);
        }
    }
    // One last check after the limit, so a condition met by the final frame still passes.
    if (Holds(r, c.cond)) return true;
    *why = "condition not met within " + std::to_string(c.n) + " frames";
    return false;
}

// Resident memory of this process in KiB.
long ResidentKiB() {
    // statm gives sizes in pages, and its second field is the resident count. It is converted with
    // the system page size: 5000 pages of 4096 bytes gives 20000 KiB. An unreadable file gives 0.
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A player clicking about: the pointer jumps, left clicks are frequent, right clicks and F1
// rare. Memory must not grow once the game has warmed up.
bool Wander(Runner& r, const Command& c, std::string* why) {
    // A linear congruential generator seeded from the script, so the same seed yields the same
    // input sequence. next(n) drops the lowest eight bits of the state before taking it modulo n.
    uint32_t state = uint32_t(c.x) * 2654435761u + 1;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    // Memory is sampled at the first tenth of the run and at the end; 'wander 6000' samples at
    // frame 600. With fewer than 10 frames, warm is 0 and the sample comes before any frame.
    const long warm = c.n / 10;
    long warmKiB = 0;
    for (long i = 0; i < c.n; ++i) {
        if (i == warm) warmKiB = ResidentKiB();
        // Each frame has a 1 in 8 chance of a new pointer spot in 800 by 600. Left is down for
        // rolls 0 to 19, right for exactly 20, and F1 with a 1 in 20000 chance. No frame is
        // rendered.
        if (next(8) == 0) {
            r.x = int(next(800));
            r.y = int(next(600));
        }
        const uint32_t roll = next(100);
        r.left = roll < 20;
        r.right = roll == 20;
        r.keys[kKeyF1] = (next(20000) == 0) ? 0x80 : 0;
        Step(r, false);
    }
    // Input is cleared afterwards so later commands don't inherit a held button or key.
    r.left = r.right = false;
    r.keys[kKeyF1] = 0;
    const long endKiB = ResidentKiB();
    std::fprintf(stderr, "wander: %ld frames, resident %ld KiB after warm-up, %ld KiB at the end\n", c.n, warmKiB,
                 endKiB);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine on purpose: growth says nothing here.
    const bool judgeGrowth = false;
#else
    const bool judgeGrowth = true;
#endif
    // Growth of more than 16 MiB after warm-up fails. Going from 100000 to 130000 KiB is 30000
    // KiB, reported as 29 MiB. A warm-up reading of 0 skips the check.
    if (judgeGrowth && warmKiB > 0 && endKiB - warmKiB > 16 * 1024) {
        *why = "memory grew by " + std::to_string((endKiB - warmKiB) / 1024) + " MiB while wandering";
        return false;
    }
    return true;
}

bool Run(Runner& r, size_t index, std::string* why) {
    // Runs one command. The render decision is made once from the look-ahead and applies only to
    // the last frame the command runs. Move, hold, release, aim and key down|up change input alone
    // and take effect on the next frame.
    const Command& c = r.commands[index];
    const bool render = ShotFollows(r, index);
    switch (c.op) {
        case Op::Clock:
            // Only the base time changes. LoadScript lets clock appear only as the first command,
            // so the frame count is still 0 here.
            r.clock0 = uint32_t(c.n);
            return true;
        case Op::Frames:
            // Only the last of the frames renders, and only when a shot or pixel check comes next.
            for (long i = 0; i < c.n; ++i) Step(r, render && i == c.n - 1);
            return true;
        case Op::Move:
            r.x = c.x, r.y = c.y;
            return true;
        case Op::Click:
        case Op::RClick:
            if (c.x >= 0) r.x = c.x, r.y = c.y;
            Press(r, c.op == Op::RClick, render);
            return true;
        case Op::Hold:
            (c.right ? r.right : r.left) = true;
            return true;
        case Op::Release:
            (c.right ? r.right : r.left) = false;
            return true;
        case Op::Key:
            // No frame runs for Escape; the main loop sees 'closed' and stops before the next
            // command.
            if (c.key == kKeyEscape) {
                // Escape closes the game from any screen, as the window does.
                r.closed = true;
                return true;
            }
            // The key is down for one unrendered frame, then up for a frame that renders if asked.
            // Unlike Press, the key is left up even if it had been held.
            r.keys[c.key] = 0x80;
            Step(r, false);
            r.keys[c.key] = 0;
            Step(r, render);
            return true;
        case Op::KeyHold:
            r.keys[c.key] = c.n ? 0x80 : 0;
            return true;
        case Op::Wheel:
            PlatSetScriptedWheel(int(c.n));
            Step(r, render);
            return true;
        case Op::Story:
            // As a player would: wait for the title to come up (the first frames load it).
            for (long i = 0; i < kStoryWaitFrames && !ProbeTitleAnswers(); ++i) Step(r, false);
            if (!ProbeTitleAnswers()) {
                *why = "'story': the title did not come up within " + std::to_string(kStoryWaitFrames) + " frames";
                return false;
            }
            // ProbeStartStory fills *why on failure. On success one more frame runs, rendered if a
            // shot or pixel check follows.
            if (!ProbeStartStory(why)) return false;
            Step(r, render);
            return true;
        case Op::Until:
        case Op::Advance:
            return RunUntil(r, c, c.op == Op::Advance, render, why);
        case Op::Choose: {
            int cx, cy;
            // Choices are found by number through the probe. The click lands on the choice's
            // centre, and the pointer stays there afterwards.
            if (!ProbeChoiceCentre(int(c.n), &cx, &cy)) {
                *why = "no active choice " + std::to_string(c.n);
                return false;
            }
            r.x = cx, r.y = cy;
            Press(r, false, render);
            return true;
        }
        case Op::Expect: {
            // 'expect' runs no frame. On failure it adds the value it observed for the kinds that
            // have one, such as " (the pixel is ff8000)".
            if (Holds(r, c.cond)) return true;
            *why = "expectation does not hold";
            if (c.cond.kind == CondKind::Bright) {
                long n = 0;
                for (long y = c.cond.y0; y < c.cond.y1; ++y)
                    for (long x = c.cond.x0; x < c.cond.x1; ++x) {
                        const uint32_t p = PlatReadPixel(int(x), int(y));
                        n += ((p >> 16) & 0xff) >= 200 && ((p >> 8) & 0xff) >= 200 && (p & 0xff) >= 200;
                    }
                *why += " (" + std::to_string(n) + " bright pixels)";
            }
            if (c.cond.kind == CondKind::Backlog)
                *why += ProbeBacklogOpen() ? " (the history shows \"" + ProbeBacklogText() + "\")" : " (the history is closed)";
            if (c.cond.kind == CondKind::Gain || c.cond.kind == CondKind::Master)
                *why += " (the mixer holds " + std::to_string(ProbeMixerPercent(c.cond.kind == CondKind::Gain ? int(c.cond.a) : -1)) + "%)";
            if (c.cond.kind == CondKind::Setting || c.cond.kind == CondKind::Saved)
                *why += " (it is " + std::to_string(ProbePreference(c.cond.text, c.cond.kind == CondKind::Saved)) + ")";
            if (c.cond.kind == CondKind::Pixel) {
                char buf[64];
                // Masked to the low 24 bits so only the colour prints, in the same RRGGBB form the
                // script uses.
                std::snprintf(buf, sizeof buf, " (the pixel is %06x)", PlatReadPixel(int(c.cond.x0), int(c.cond.y0)) & 0xffffff);
                *why += buf;
            }
            return false;
        }
        case Op::Shot: {
            // A shot needs the previous frame rendered, which ShotFollows arranges for the last
            // command that ran frames.
            if (!r.renderedLast) {
                *why = "no rendered frame to shoot (a shot must follow a command that runs frames)";
                return false;
            }
            // Without --shots the shot is only checked for a rendered frame, not saved.
            if (r.shotsDir.empty()) return true;
            const std::string path = r.shotsDir + "/" + c.name + ".png";
            if (!PlatSaveScreenshot(path.c_str())) {
                *why = "cannot write " + path;
                return false;
            }
            return true;
        }
        case Op::Wander:
            return Wander(r, c, why);
        case Op::Aim:
            // The pointer moves straight to the point where the history shows the text, and no
            // frame runs; a later bare click lands there.
            if (!ProbeBacklogLine(c.name, &r.x, &r.y)) {
                *why = "the history shows no line with \"" + c.name + "\"";
                return false;
            }
            return true;
        case Op::PickKey: {
            int ringX, ringY, keyX, keyY;
            if (!ProbeRightKey(&ringX, &ringY, &keyX, &keyY)) {
                *why = "no key ring to pick from";
                return false;
            }
            // When ringX is negative the ring click is skipped. The ring's press is never
            // rendered; only the key's press may be.
            if (ringX >= 0) {
                r.x = ringX, r.y = ringY;
                Press(r, false, false);
            }
            r.x = keyX, r.y = keyY;
            Press(r, false, render);
            return true;
        }
        case Op::Quit:
        // 'quit' is handled by the main loop before Run, and includes were already expanded into
        // commands by LoadScript.
        case Op::Include:
            return true;
    }
    return true;
}

std::string Where(const Runner& r, const Command& c) {
    // Gives file:line for messages, with the file named as the script or include line named it.
    return r.files[size_t(c.file)] + ":" + std::to_string(c.line);
}

// Reads a script into r.commands, included scripts in place. `open` holds the scripts being
// read (the including chain), which must not include one another in a circle. Says what is
// wrong on stderr, naming the file and line.
bool LoadScript(Runner& r, const std::string& path, std::vector<std::string>& open) {
    FILE* f = std::fopen(path.c_str(), "r");
    char real[PATH_MAX];
    // realpath gives the canonical path kept in 'open', so a script reached by two different
    // spellings is still caught as a cycle.
    if (!f || !realpath(path.c_str(), real)) {
        if (f) std::fclose(f);
        std::fprintf(stderr, "%s: cannot read the script\n", path.c_str());
        return false;
    }
    // Every file read gets a new index, even one included more than once outside a cycle.
    const int file = int(r.files.size());
    r.files.push_back(path);
    open.push_back(real);
    const size_t slash = path.rfind('/');
    // dir keeps its trailing slash, or is empty for a bare name. Includes then resolve beside this
    // script, relative to the working folder.
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    bool ok = true;
    char buf[4096];
    int lineNo = 0;
    while (ok && std::fgets(buf, sizeof buf, f)) {
        ++lineNo;
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        Command cmd;
        cmd.file = file;
        cmd.line = lineNo;
        long times = 1;
        bool empty = false;
        std::string why;
        if (!ParseLine(line, &cmd, &times, &empty, &why)) {
            std::fprintf(stderr, "%s: %s\n", Where(r, cmd).c_str(), why.empty() ? "bad command" : why.c_str());
            ok = false;
        } else if (empty) {
            continue;
        } else if (cmd.op == Op::Clock && !r.commands.empty()) {
            // A clock line counts only at the very start.
            std::fprintf(stderr, "%s: 'clock' must come first\n", Where(r, cmd).c_str());
            ok = false;
        } else if (cmd.op == Op::Include) {
            // Include names starting with '/' are used as given; others are joined to this
            // script's folder.
            const std::string inner = cmd.name[0] == '/' ? cmd.name : dir + cmd.name;
            char innerReal[PATH_MAX];
            // Depth counts the files on the open chain, the top script included, so at most 8
            // scripts are open at once.
            if (open.size() >= size_t(kMaxIncludeDepth)) {
                std::fprintf(stderr, "%s: includes nest deeper than %d\n", Where(r, cmd).c_str(), kMaxIncludeDepth);
                ok = false;
            } else if (realpath(inner.c_str(), innerReal) &&
                       std::find(open.begin(), open.end(), std::string(innerReal)) != open.end()) {
                std::fprintf(stderr, "%s: %s is already being read (an include cycle)\n", Where(r, cmd).c_str(), inner.c_str());
                ok = false;
            } else if (!LoadScript(r, inner, open)) {
                std::fprintf(stderr, "%s: included from here\n", Where(r, cmd).c_str());
                ok = false;
            }
        } else {
            // A repeated line becomes 'times' copies, all carrying the same file and line for
            // messages.
            r.commands.insert(r.commands.end(), size_t(times), cmd);
        }
    }
    std::fclose(f);
    // Popping on the way out lets a file be included again later, just not while it is still being
    // read.
    open.pop_back();
    return ok;
}

std::string Absolute(const std::string& path) {
    // An empty path stays empty, so 'not given' survives. Relative paths are fixed against the
    // current folder, since CmdPlaytest changes into the game folder before the trace and shots
    // are written.
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

int CmdPlaytest(int argc, char** argv) {
    Runner r;
    std::string scriptPath, tracePath, settingsDir;
    std::vector<std::string> positional;
    // Options may appear anywhere. An option with no value after it is taken as a positional word,
    // which then fails the count check.
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--trace" && i + 1 < argc) {
            tracePath = argv[++i];
        } else if (a == "--shots" && i + 1 < argc) {
            r.shotsDir = argv[++i];
        } else if (a == "--settings" && i + 1 < argc) {
            settingsDir = argv[++i];
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: qmtool playtest GAME_DIR SCRIPT [--trace FILE] [--shots DIR] [--settings DIR]\n");
        return 2;
    }
    r.gameDir = positional[0];
    scriptPath = positional[1];
    std::vector<std::string> open;
    // The script is loaded before entering the game folder, so its path and includes resolve from
    // the caller's folder.
    if (!LoadScript(r, scriptPath, open)) return 2;

    // Both paths must be made absolute before chdir, or relative ones would land inside the game
    // folder.
    tracePath = Absolute(tracePath);
    r.shotsDir = Absolute(r.shotsDir);
    // A scripted run never touches the player's own settings: it keeps its settings.ini in
    // the game folder it plays (config/quellmark/ there), or in the folder it is given.
    PlatSetSettingsFolder(settingsDir.empty() ? (Absolute(r.gameDir) + "/config/quellmark").c_str()
                                              : Absolute(settingsDir).c_str());
    if (chdir(r.gameDir.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter the game folder\n", r.gameDir.c_str());
        return 2;
    }
    if (!tracePath.empty()) {
        r.trace = std::fopen(tracePath.c_str(), "w");
        if (!r.trace) {
            std::fprintf(stderr, "%s: cannot write the trace\n", tracePath.c_str());
            return 2;
        }
    }
    PlatSetScripted(true);
    if (!GameStartup(true)) {
        std::fprintf(stderr, "playtest: the game could not start\n");
        return 1;
    }
    // Exit codes: 2 for usage, script or file trouble before play, 1 for a failed start or a
    // failed command, and 0 otherwise.
    int status = 0;
    for (size_t i = 0; i < r.commands.size(); ++i) {
        // 'quit' and the Escape key both end the run with status 0. A failing command stops it
        // with status 1, naming its file, line and the frame reached.
        if (r.commands[i].op == Op::Quit || r.closed) break;
        std::string why;
        if (!Run(r, i, &why)) {
            std::fprintf(stderr, "%s: %s (frame %ld)\n", Where(r, r.commands[i]).c_str(), why.c_str(), r.frame);
            status = 1;
            break;
        }
    }
    if (r.trace) std::fclose(r.trace);
    GameShutdown();
    return status;
}

// synth_engine.cpp -- the recipe language of qmtool synth and its renderer.
// Everything is deterministic: noise and jitter come from fixed-seed generators.
#include "tools/synth_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rate is kept as a double so sample-to-seconds divisions are done in floating point.
constexpr double kRate = kSynthSampleRate;

// Bounds that keep a bad recipe from eating the machine.
constexpr double kMinFreq = 10.0;
constexpr double kMaxFreq = 20000.0;
constexpr int kMaxVoices = 32;
constexpr int kMaxOscs = 8;
constexpr int kMaxUnison = 8;
constexpr int kMaxChord = 8;
constexpr int kMaxRepeat = 256;
constexpr size_t kMaxNotes = 20000;
constexpr double kMaxEnvSeconds = 30.0;
// Render sums, over every note, its sample count times its oscillators times its unison copies,
// and refuses the recipe past this total.
constexpr double kMaxWork = 6e8;  // oscillator samples over all notes

enum WaveKind { kSine, kSquare, kSaw, kTriangle, kNoise, kPink, kBrown };
enum FilterKind { kNoFilter, kLowPass, kHighPass, kBandPass };

// level scales the oscillator's output and ratio multiplies the note frequency, so a ratio of 2
// sounds an octave up.
struct OscSpec {
    WaveKind wave = kSine;
    double level = 1.0;
    double ratio = 1.0;  // of the note frequency
};

// Start and length are in beats and become seconds at render time through the tempo. freq is in Hz
// with transpose already applied. line is kept for error messages.
struct NoteEvent {
    double startBeats = 0;
    double durBeats = 1;
    double freq = 440;
    double velocity = 1;
    int line = 0;
};

// Holds everything between "voice NAME" and "end". pitch and transpose are read while notes are
// parsed, so they affect only later notes lines. The other settings are read at render time and so
// apply to every note of the voice.
struct VoiceSpec {
    std::string name;
    int line = 0;
    std::vector<OscSpec> oscs;
    double attack = 0.005, decay = 0.1, sustain = 1.0, release = 0.05;
    FilterKind filter = kNoFilter;
    double cutoff = 1000;
    bool cutoffIsRatio = false;  // "3x": a multiple of the note frequency
    double q = 0.707;
    double filterOctaves = 0, filterTime = 0.1;
    double glideRatio = 1, glideTime = 0.05;
    double vibRate = 0, vibCents = 0, vibDelay = 0;
    double tremRate = 0, tremDepth = 0;
    int unison = 1;
    double unisonCents = 0;
    double volume = 1, legato = 1, transpose = 0, pitch = 440;
    // "at" sets the cursor, and each step of a notes line moves it on by the step's length.
    double cursor = 0;  // beats: where the next note starts
    double jitterTime = 0, jitterVel = 0;
    double echoTime = 0, echoFeedback = 0, echoMix = 0;
    std::vector<NoteEvent> notes;
};

// length and bars exclude each other: setting one resets the other to -1, and ParseRecipe turns
// bars into a length in seconds.
struct Recipe {
    double tempo = 60;
    int meter = 4;
    double length = -1;  // seconds
    double bars = -1;
    int lengthLine = 0;
    bool loop = false;
    double peakDb = -6;
    double reverbMix = 0, reverbSize = 0.5, reverbDamp = 0.5;
    uint32_t seed = 1;
    std::vector<VoiceSpec> voices;
    // noteCount counts notes over all voices, against kMaxNotes.
    size_t noteCount = 0;
};

// ---------------------------------------------------------------- parsing

struct ParseState {
    std::string name;
    int line = 0;
    std::string* error = nullptr;
};

// Builds "name:line: message" from the current line. It always returns false so callers can return
// its result directly.
bool Fail(const ParseState& ps, const std::string& message) {
    *ps.error = ps.name + ":" + std::to_string(ps.line) + ": " + message;
    return false;
}

// Used for errors found after the line loop, where ps.line no longer points at the line in
// question.
bool FailAt(const std::string& name, int line, const std::string& message, std::string* error) {
    *error = name + ":" + std::to_string(line) + ": " + message;
    return false;
}

// A plain number or a fraction "a/b"; nothing else on the token.
bool ToNumber(const std::string& s, double* v) {
    if (s.empty()) return false;
    size_t slash = s.find('/');
    if (slash != std::string::npos) {
        double a = 0, b = 0;
        if (!ToNumber(s.substr(0, slash), &a) || !ToNumber(s.substr(slash + 1), &b)) return false;
        // A zero denominator is refused.
        if (b == 0) return false;
        *v = a / b;
        return std::isfinite(*v);
    }
    const char* begin = s.c_str();
    char* end = nullptr;
    double x = std::strtod(begin, &end);
    // strtod must use up the whole token, so "1.5s" fails. Infinite and NaN values are refused
    // too.
    if (end != begin + s.size() || !std::isfinite(x)) return false;
    *v = x;
    return true;
}

bool GetNumber(const ParseState& ps, const std::vector<std::string>& tok, size_t i, double lo,
               double hi, double* v) {
    // tok[0] is always the keyword, so messages name the setting.
    if (i >= tok.size()) return Fail(ps, "'" + tok[0] + "' needs more values");
    if (!ToNumber(tok[i], v)) return Fail(ps, "'" + tok[i] + "' is not a number");
    // Both bounds are inclusive.
    if (*v < lo || *v > hi) {
        std::ostringstream m;
        m << "'" << tok[i] << "' is out of range (" << lo << " to " << hi << ")";
        return Fail(ps, m.str());
    }
    return true;
}

bool ArgCount(const ParseState& ps, const std::vector<std::string>& tok, size_t lo, size_t hi) {
    // Counts only the values after the keyword.
    size_t n = tok.size() - 1;
    if (n < lo || n > hi) return Fail(ps, "wrong number of values for '" + tok[0] + "'");
    return true;
}

bool ParseWave(const std::string& s, WaveKind* w) {
    static const struct { const char* name; WaveKind kind; } kWaves[] = {
        {"sine", kSine},   {"square", kSquare}, {"saw", kSaw},     {"triangle", kTriangle},
        {"noise", kNoise}, {"pink", kPink},     {"brown", kBrown},
    };
    for (const auto& k : kWaves) {
        if (s == k.name) {
            *w = k.kind;
            return true;
        }
    }
    return false;
}

// "A4", "C#3", "Bb2", "x" (the voice's pitch) or a frequency in Hz.
bool ParsePitch(const ParseState& ps, const VoiceSpec& v, const std::string& s, double* freq) {
    double f = 0;
    if (s == "x") {
        f = v.pitch;
    } else if (!s.empty() && std::string("ABCDEFGabcdefg").find(s[0]) != std::string::npos) {
        // Semitones above C for each letter, indexed by letter minus 'A'.
        static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        int semi = kSemis[std::toupper(static_cast<unsigned char>(s[0])) - 'A'];
        size_t i = 1;
        // One '#' or 'b' moves the note by a single semitone; a second one leaves the octave
        // unreadable.
        if (i < s.size() && s[i] == '#') semi++, i++;
        else if (i < s.size() && s[i] == 'b') semi--, i++;
        double octave = 0;
        std::string rest = s.substr(i);
        // The octave must be whole (no '.') and lie in -1..9.
        if (rest.empty() || rest.find('.') != std::string::npos || !ToNumber(rest, &octave) ||
            octave < -1 || octave > 9)
            return Fail(ps, "bad note '" + s + "'");
        // This gives the MIDI number: C4 is 12 * 5 + 0 = 60, and A4 is 69, which is 440 Hz.
        double midi = 12 * (octave + 1) + semi;
        f = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    } else if (!ToNumber(s, &f)) {
        return Fail(ps, "bad note '" + s + "'");
    }
    // Transpose, in semitones, applies to all three forms, including "x" and plain Hz.
    f *= std::pow(2.0, v.transpose / 12.0);
    // The negated test also refuses NaN.
    if (!(f >= kMinFreq && f <= kMaxFreq)) return Fail(ps, "frequency of '" + s + "' out of range");
    *freq = f;
    return true;
}

// One "notes" line: NOTE[+NOTE...][:BEATS][@VELOCITY] tokens, "r" for a rest,
// "|" as a bar mark, and an optional trailing "xN" to repeat the line.
bool ParseNotes(const ParseState& ps, Recipe* r, VoiceSpec* v, const std::vector<std::string>& tok,
                double* lastDur) {
    size_t end = tok.size();
    int repeat = 1;
    const std::string& last = tok[end - 1];
    // The repeat mark must follow at least one other token and be "x" followed by a digit, so a
    // lone "x" (the voice's pitch) still counts as a note.
    if (end > 1 && last.size() > 1 && last[0] == 'x' && std::isdigit(static_cast<unsigned char>(last[1]))) {
        double n = 0;
        if (!ToNumber(last.substr(1), &n) || n != std::floor(n) || n < 1 || n > kMaxRepeat)
            return Fail(ps, "bad repeat '" + tok[end - 1] + "'");
        repeat = static_cast<int>(n);
        end--;
    }
    struct Step {
        std::vector<double> freqs;  // empty = rest
        double dur, vel;
    };
    std::vector<Step> steps;
    for (size_t i = 1; i < end; ++i) {
        std::string t = tok[i];
        if (t == "|") continue;
        // A step without ":BEATS" reuses the previous duration. lastDur carries over between notes
        // lines of the same voice, rests included.
        Step st{{}, *lastDur, 1.0};
        // Suffixes ":BEATS" and "@VELOCITY", in either order.
        size_t cut = t.find_first_of(":@");
        std::string suffix = cut == std::string::npos ? "" : t.substr(cut);
        t = t.substr(0, std::min(cut, t.size()));
        while (!suffix.empty()) {
            char kind = suffix[0];
            size_t next = suffix.find_first_of(":@", 1);
            // A value runs up to the next marker. A repeated marker overrides the earlier value.
            std::string value = suffix.substr(1, next == std::string::npos ? next : next - 1);
            suffix = next == std::string::npos ? "" : suffix.substr(next);
            if (kind == '@') {
                if (!ToNumber(value, &st.vel) || st.vel < 0 || st.vel > 4)
                    return Fail(ps, "bad velocity in '" + tok[i] + "'");
            } else if (!ToNumber(value, &st.dur) || st.dur <= 0 || st.dur > 1000) {
                return Fail(ps, "bad duration in '" + tok[i] + "'");
            }
        }
        *lastDur = st.dur;
        if (t != "r") {
            size_t pos = 0;
            while (true) {
                size_t plus = t.find('+', pos);
                double f = 0;
                // A chord "C4+E4+G4" gives three frequencies for one step, and they all start at
                // the same cursor.
                if (!ParsePitch(ps, *v, t.substr(pos, plus == std::string::npos ? plus : plus - pos), &f))
                    return false;
                st.freqs.push_back(f);
                if (st.freqs.size() > static_cast<size_t>(kMaxChord)) return Fail(ps, "chord too large");
                if (plus == std::string::npos) break;
                pos = plus + 1;
            }
        }
        steps.push_back(st);
    }
    if (steps.empty()) return Fail(ps, "'notes' without notes");
    // The whole line is repeated. Each chord note becomes its own NoteEvent, while the cursor
    // moves once per step. For "notes C4:1 r:2 x3", C4 starts at beats 0, 3 and 6, and the cursor
    // ends 9 beats on.
    for (int k = 0; k < repeat; ++k) {
        for (const Step& st : steps) {
            for (double f : st.freqs) {
                // The count is raised before the check, so the note past kMaxNotes is refused.
                if (++r->noteCount > kMaxNotes) return Fail(ps, "too many notes");
                NoteEvent e;
                e.startBeats = v->cursor;
                e.durBeats = st.dur;
                e.freq = f;
                e.velocity = st.vel;
                e.line = ps.line;
                v->notes.push_back(e);
            }
            v->cursor += st.dur;
            if (v->cursor > 1e6) return Fail(ps, "sequence far too long");
        }
    }
    return true;
}

bool ParseFilter(const ParseState& ps, const std::vector<std::string>& tok, VoiceSpec* v) {
    if (!ArgCount(ps, tok, 1, 3)) return false;
    if (tok[1] == "none") {
        v->filter = kNoFilter;
        // "filter none" must be the only value on its line.
        return tok.size() == 2 || Fail(ps, "'filter none' takes no values");
    }
    if (tok[1] == "lowpass") v->filter = kLowPass;
    else if (tok[1] == "highpass") v->filter = kHighPass;
    else if (tok[1] == "bandpass") v->filter = kBandPass;
    else return Fail(ps, "unknown filter '" + tok[1] + "'");
    if (tok.size() < 3) return Fail(ps, "'filter' needs a cutoff");
    std::string c = tok[2];
    // A cutoff ending in 'x' is a multiple of the note frequency in 0.1..64. Otherwise it is in Hz
    // within kMinFreq..kMaxFreq.
    v->cutoffIsRatio = c.size() > 1 && c.back() == 'x';
    if (v->cutoffIsRatio) {
        if (!ToNumber(c.substr(0, c.size() - 1), &v->cutoff) || v->cutoff < 0.1 || v->cutoff > 64)
            return Fail(ps, "bad cutoff '" + c + "'");
    } else if (!GetNumber(ps, tok, 2, kMinFreq, kMaxFreq, &v->cutoff)) {
        return false;
    }
    // Q goes back to 0.707 on every filter line, so leaving it out does not keep an earlier value.
    v->q = 0.707;
    return tok.size() < 4 || GetNumber(ps, tok, 3, 0.1, 30, &v->q);
}

bool ParseVoiceLine(const ParseState& ps, Recipe* r, VoiceSpec* v, const std::vector<std::string>& tok,
                    double* lastDur) {
    const std::string& k = tok[0];
    if (k == "notes") return ParseNotes(ps, r, v, tok, lastDur);
    if (k == "wave" || k == "osc") {
        // "wave W" replaces all oscillators with one. "osc W [LEVEL [RATIO]]" adds one, so osc
        // lines after a wave stack onto it.
        if (!ArgCount(ps, tok, 1, k == "wave" ? 1 : 3)) return false;
        if (k == "wave") v->oscs.clear();
        if (v->oscs.size() >= static_cast<size_t>(kMaxOscs)) return Fail(ps, "too many oscillators");
        OscSpec o;
        if (!ParseWave(tok[1], &o.wave)) return Fail(ps, "unknown wave '" + tok[1] + "'");
        if (tok.size() > 2 && !GetNumber(ps, tok, 2, 0, 16, &o.level)) return false;
        if (tok.size() > 3 && !GetNumber(ps, tok, 3, 0.01, 64, &o.ratio)) return false;
        v->oscs.push_back(o);
        return true;
    }
    if (k == "env") {
        return ArgCount(ps, tok, 4, 4) && GetNumber(ps, tok, 1, 0, kMaxEnvSeconds, &v->attack) &&
               GetNumber(ps, tok, 2, 0, kMaxEnvSeconds, &v->decay) &&
               GetNumber(ps, tok, 3, 0, 1, &v->sustain) &&
               GetNumber(ps, tok, 4, 0, kMaxEnvSeconds, &v->release);
    }
    if (k == "filter") return ParseFilter(ps, tok, v);
    if (k == "filterenv") {
        return ArgCount(ps, tok, 2, 2) && GetNumber(ps, tok, 1, -8, 8, &v->filterOctaves) &&
               GetNumber(ps, tok, 2, 0.001, kMaxEnvSeconds, &v->filterTime);
    }
    if (k == "glide") {
        return ArgCount(ps, tok, 2, 2) && GetNumber(ps, tok, 1, 0.05, 20, &v->glideRatio) &&
               GetNumber(ps, tok, 2, 0.001, kMaxEnvSeconds, &v->glideTime);
    }
    if (k == "vibrato") {
        // Reset first so a vibrato line without a delay does not keep an earlier one.
        v->vibDelay = 0;
        return ArgCount(ps, tok, 2, 3) && GetNumber(ps, tok, 1, 0, 40, &v->vibRate) &&
               GetNumber(ps, tok, 2, 0, 1200, &v->vibCents) &&
               (tok.size() < 4 || GetNumber(ps, tok, 3, 0, kMaxEnvSeconds, &v->vibDelay));
    }
    if (k == "tremolo") {
        return ArgCount(ps, tok, 2, 2) && GetNumber(ps, tok, 1, 0, 200, &v->tremRate) &&
               GetNumber(ps, tok, 2, 0, 1, &v->tremDepth);
    }
    if (k == "unison") {
        double n = 1;
        if (!ArgCount(ps, tok, 2, 2) || !GetNumber(ps, tok, 1, 1, kMaxUnison, &n) ||
            !GetNumber(ps, tok, 2, 0, 100, &v->unisonCents))
            return false;
        // The range check allows fractions, so wholeness is checked separately.
        if (n != std::floor(n)) return Fail(ps, "unison needs a whole number of copies");
        v->unison = static_cast<int>(n);
        return true;
    }
    if (k == "volume") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, 0, 16, &v->volume);
    if (k == "legato") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, 0.01, 4, &v->legato);
    if (k == "transpose") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, -48, 48, &v->transpose);
    if (k == "pitch") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, kMinFreq, kMaxFreq, &v->pitch);
    if (k == "at") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, 0, 1e5, &v->cursor);
    if (k == "jitter") {
        return ArgCount(ps, tok, 2, 2) && GetNumber(ps, tok, 1, 0, 0.5, &v->jitterTime) &&
               GetNumber(ps, tok, 2, 0, 1, &v->jitterVel);
    }
    if (k == "echo") {
        return ArgCount(ps, tok, 3, 3) && GetNumber(ps, tok, 1, 0.001, 5, &v->echoTime) &&
               GetNumber(ps, tok, 2, 0, 0.95, &v->echoFeedback) &&
               GetNumber(ps, tok, 3, 0, 4, &v->echoMix);
    }
    (void)r;
    return Fail(ps, "unknown voice setting '" + k + "'");
}

bool ParseGlobalLine(const ParseState& ps, Recipe* r, const std::vector<std::string>& tok) {
    const std::string& k = tok[0];
    // The assignment yields true, so a correct loop line succeeds.
    if (k == "loop") return ArgCount(ps, tok, 0, 0) && (r->loop = true);
    if (k == "tempo") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, 20, 400, &r->tempo);
    if (k == "meter") {
        double m = 4;
        if (!ArgCount(ps, tok, 1, 1) || !GetNumber(ps, tok, 1, 1, 16, &m)) return false;
        if (m != std::floor(m)) return Fail(ps, "meter needs a whole number of beats");
        r->meter = static_cast<int>(m);
        return true;
    }
    if (k == "length" || k == "bars") {
        // Whichever of length and bars comes later wins, and its line is kept for later length
        // errors.
        r->lengthLine = ps.line;
        if (k == "length") {
            r->bars = -1;
            return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, 0.001, kSynthMaxSeconds, &r->length);
        }
        r->length = -1;
        return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, 0.01, 1000, &r->bars);
    }
    if (k == "peak") return ArgCount(ps, tok, 1, 1) && GetNumber(ps, tok, 1, -60, 0, &r->peakDb);
    if (k == "reverb") {
        // Size and damping go back to 0.5 when a reverb line leaves them out.
        r->reverbSize = 0.5;
        r->reverbDamp = 0.5;
        return ArgCount(ps, tok, 1, 3) && GetNumber(ps, tok, 1, 0, 1, &r->reverbMix) &&
               (tok.size() < 3 || GetNumber(ps, tok, 2, 0, 1, &r->reverbSize)) &&
               (tok.size() < 4 || GetNumber(ps, tok, 3, 0, 1, &r->reverbDamp));
    }
    if (k == "seed") {
        double s = 1;
        if (!ArgCount(ps, tok, 1, 1) || !GetNumber(ps, tok, 1, 0, 4294967295.0, &s)) return false;
        // The range covers the full uint32_t; a fractional part is dropped.
        r->seed = static_cast<uint32_t>(s);
        return true;
    }
    return Fail(ps, "unknown setting '" + k + "'");
}

bool ParseRecipe(const std::string& text, const std::string& name, Recipe* r, std::string* error) {
    ParseState ps;
    ps.name = name;
    ps.error = error;
    std::istringstream in(text);
    std::string raw;
    VoiceSpec* voice = nullptr;
    double lastDur = 1;
    while (std::getline(in, raw)) {
        ps.line++;
        size_t hash = raw.find('#');
        // '#' starts a comment unless it is a sharp inside a note name.
        while (hash != std::string::npos && hash > 0 && !std::isspace(static_cast<unsigned char>(raw[hash - 1])))
            hash = raw.find('#', hash + 1);
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream ls(raw);
        std::vector<std::string> tok;
        std::string t;
        while (ls >> t) tok.push_back(t);
        if (tok.empty()) continue;
        if (tok[0] == "voice") {
            // Voices cannot nest; a second voice line before end is an error.
            if (voice) return Fail(ps, "'voice' inside voice '" + voice->name + "' (missing 'end'?)");
            if (tok.size() != 2) return Fail(ps, "'voice' needs one name");
            if (r->voices.size() >= static_cast<size_t>(kMaxVoices)) return Fail(ps, "too many voices");
            r->voices.emplace_back();
            voice = &r->voices.back();
            voice->name = tok[1];
            voice->line = ps.line;
            // Each voice starts with a default note length of one beat.
            lastDur = 1;
        } else if (tok[0] == "end") {
            if (!voice) return Fail(ps, "'end' without 'voice'");
            if (tok.size() != 1) return Fail(ps, "'end' takes no values");
            // A voice without oscillator lines gets one sine at level 1 and ratio 1.
            if (voice->oscs.empty()) voice->oscs.push_back(OscSpec());
            voice = nullptr;
        } else if (voice) {
            if (!ParseVoiceLine(ps, r, voice, tok, &lastDur)) return false;
        } else {
            if (tok[0] == "notes") return Fail(ps, "'notes' outside a voice");
            if (!ParseGlobalLine(ps, r, tok)) return false;
        }
    }
    if (voice) return FailAt(name, voice->line, "voice '" + voice->name + "' has no 'end'", error);
    if (r->voices.empty()) return FailAt(name, ps.line, "no voices", error);
    if (r->bars > 0) {
        // The length is bars * meter beats at 60 / tempo seconds each. For 2 bars, meter 4 and
        // tempo 120, that is 8 * 0.5 = 4 seconds.
        r->length = r->bars * r->meter * 60.0 / r->tempo;
        if (r->length > kSynthMaxSeconds)
            return FailAt(name, r->lengthLine, "longer than 120 seconds", error);
    }
    if (r->length <= 0) return FailAt(name, 0, "no length: add 'length SECONDS' or 'bars N'", error);
    double spb = 60.0 / r->tempo;
    for (const VoiceSpec& v : r->voices) {
        for (const NoteEvent& e : v.notes) {
            // A note starting at or after the end is refused. A note may still run past the end:
            // RenderNote cuts it off, or wraps it when the recipe loops.
            if (e.startBeats * spb >= r->length - 1e-9)
                return FailAt(name, e.line, "note starts after the end of the sound", error);
        }
    }
    return true;
}

// ---------------------------------------------------------------- rendering

uint32_t NextRand(uint32_t* s) {
    // xorshift32; the state is never zero.
    uint32_t x = *s;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *s = x;
    return x;
}

// Maps the 32-bit value onto [-1, 1).
double RandUnit(uint32_t* s) { return NextRand(s) / 4294967296.0 * 2.0 - 1.0; }

// Mixes two values into one seed. Zero is replaced because a xorshift state of zero stays zero
// forever.
uint32_t MixSeed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B9u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h ? h : 0x1234567u;
}

// t is the phase in [0, 1) and dt the phase step per sample. Within one step after the jump it
// returns 2u - u² - 1 with u = t/dt; within one step before, u² + 2u + 1 with u = (t-1)/dt.
// Anywhere else it returns 0.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct OscState {
    double phase = 0;
    uint32_t rng = 1;
    double pink[3] = {0, 0, 0};
    double brown = 0;
};

double OscSample(WaveKind w, OscState* s, double dt) {
    double t = s->phase;
    double out = 0;
    switch (w) {
        case kSine: out = std::sin(2 * kPi * t); break;
        // The saw ramps from -1 to 1 and drops at the wrap; the correction there smooths the jump.
        case kSaw: out = 2 * t - 1 - PolyBlep(t, dt); break;
        case kSquare: {
            // A square jumps twice, at 0 and at 0.5, so the second correction uses the phase
            // shifted by a half.
            out = (t < 0.5 ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(std::fmod(t + 0.5, 1.0), dt);
            break;
        }
        // The triangle is 1 at phase 0 and -1 at phase 0.5.
        case kTriangle: out = 4 * std::fabs(t - 0.5) - 1; break;
        case kNoise: out = RandUnit(&s->rng); break;
        case kPink: {
            double white = RandUnit(&s->rng);
            s->pink[0] = 0.99765 * s->pink[0] + white * 0.0990460;
            s->pink[1] = 0.96300 * s->pink[1] + white * 0.2965164;
            s->pink[2] = 0.57000 * s->pink[2] + white * 1.0526913;
            out = (s->pink[0] + s->pink[1] + s->pink[2] + white * 0.1848) * 0.25;
            break;
        }
        case kBrown: {
            s->brown = 0.985 * s->brown + 0.15 * RandUnit(&s->rng);
            out = s->brown;
            break;
        }
    }
    s->phase += dt;
    // Keeps the phase in [0, 1) for the shapes above.
    s->phase -= std::floor(s->phase);
    return out;
}

// Exponential-looking fall from 1 to exactly 0 over x in [0, 1].
double Fall(double x) {
    if (x >= 1) return 0;
    // Fall(0) = 1, and Fall(0.5) = e^-2 * 0.5 ≈ 0.068.
    return std::exp(-4 * x) * (1 - x);
}

double EnvLevel(const VoiceSpec& v, double t) {
    // t is never negative, so with an attack of 0 this branch is never taken and no division by
    // zero happens.
    if (t < v.attack) return t / v.attack;
    double d = t - v.attack;
    // During decay the level falls from 1 to sustain along Fall.
    if (d < v.decay) return v.sustain + (1 - v.sustain) * Fall(d / v.decay);
    return v.sustain;
}

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

void SetBiquad(Biquad* f, FilterKind kind, double fc, double q) {
    // The cutoff is clamped to kMinFreq..0.45 of the rate, keeping it below half the sample rate.
    fc = std::min(std::max(fc, kMinFreq), 0.45 * kRate);
    double w0 = 2 * kPi * fc / kRate;
    double cw = std::cos(w0), alpha = std::sin(w0) / (2 * q);
    double a0 = 1 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    // Any kind other than low-pass or high-pass gets band-pass coefficients. RenderNote calls this
    // only when a filter is set.
    if (kind == kLowPass) {
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
    } else if (kind == kHighPass) {
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
    } else {
        b0 = alpha, b1 = 0, b2 = -alpha;
    }
    f->b0 = b0 / a0, f->b1 = b1 / a0, f->b2 = b2 / a0;
    // Every coefficient is divided by a0, so RunBiquad can leave out a0.
    f->a1 = -2 * cw / a0, f->a2 = (1 - alpha) / a0;
}

double RunBiquad(Biquad* f, double x) {
    double y = f->b0 * x + f->b1 * f->x1 + f->b2 * f->x2 - f->a1 * f->y1 - f->a2 * f->y2;
    f->x2 = f->x1, f->x1 = x, f->y2 = f->y1, f->y1 = y;
    return y;
}

// Samples a note occupies: its gate (never longer than the sound) plus the release.
long NoteSamples(const VoiceSpec& v, double gateSec, long total) {
    // The gate is capped at the sound's length. With sustain 0 the note is silent after attack
    // plus decay, so the release starts there.
    double gate = std::min(gateSec, static_cast<double>(total) / kRate);
    if (v.sustain <= 0) gate = std::min(gate, v.attack + v.decay);
    // Rounded up, plus one sample.
    return static_cast<long>(std::ceil((gate + v.release) * kRate)) + 1;
}

void RenderNote(const VoiceSpec& v, const NoteEvent& n, long start, double gateSec, double vel,
                uint32_t seed, bool loop, std::vector<double>* buf) {
    const long total = static_cast<long>(buf->size());
    const long len = NoteSamples(v, gateSec, total);
    // Uses the same gate as NoteSamples so the loop length and the envelope agree.
    double gate = std::min(gateSec, static_cast<double>(total) / kRate);
    if (v.sustain <= 0) gate = std::min(gate, v.attack + v.decay);
    // The release starts from the level reached at the gate, so there is no jump.
    const double releaseFrom = EnvLevel(v, gate);

    const int copies = v.unison;
    std::vector<OscState> osc(v.oscs.size() * copies);
    std::vector<double> detune(copies, 1.0);
    for (int u = 0; u < copies; ++u) {
        // Copies spread evenly from -1 to 1: with 3 copies and unisonCents 10 they sit at -10, 0
        // and +10 cents.
        double spread = copies > 1 ? (2.0 * u / (copies - 1) - 1.0) : 0.0;
        detune[u] = std::pow(2.0, spread * v.unisonCents / 1200.0);
    }
    for (size_t i = 0; i < osc.size(); ++i) {
        // Each oscillator copy gets its own noise seed from the note seed and its index.
        osc[i].rng = MixSeed(seed, static_cast<uint32_t>(i));
        // Spread unison copies in phase so they do not start as one loud wave.
        osc[i].phase = copies > 1 ? static_cast<double>(i % copies) / copies : 0.0;
    }
    // 1/sqrt(copies) keeps the summed level about steady as copies are added.
    const double unisonGain = 1.0 / std::sqrt(static_cast<double>(copies));

    Biquad filt;
    const double baseCut = v.cutoffIsRatio ? v.cutoff * n.freq : v.cutoff;
    for (long i = 0; i < len; ++i) {
        long idx = start + i;
        // When looping, sample positions wrap, so a note running past the end carries on from the
        // start. A one-shot note simply stops at the end.
        if (loop) {
            idx %= total;
            if (idx < 0) idx += total;
        } else if (idx >= total) {
            break;
        }
        const double t = i / kRate;
        // Before the gate the envelope is used; after it, the gate level falls along Fall over the
        // release. A release of 0 cuts straight to silence.
        double env = t < gate ? EnvLevel(v, t) : releaseFrom * (v.release > 0 ? Fall((t - gate) / v.release) : 0.0);
        if (t >= gate && v.release <= 0) env = 0;

        double f = n.freq;
        // Glide starts at glideRatio times the note frequency and settles towards it with time
        // constant glideTime.
        if (v.glideRatio != 1) f *= std::pow(v.glideRatio, std::exp(-t / v.glideTime));
        if (v.vibCents > 0 && t > v.vibDelay) {
            // Vibrato depth ramps in over 0.3 seconds after vibDelay.
            double ramp = std::min(1.0, (t - v.vibDelay) / 0.3);
            f *= std::pow(2.0, ramp * v.vibCents / 1200.0 * std::sin(2 * kPi * v.vibRate * (t - v.vibDelay)));
        }
        double s = 0;
        for (size_t o = 0; o < v.oscs.size(); ++o) {
            const OscSpec& spec = v.oscs[o];
            for (int u = 0; u < copies; ++u) {
                // Each oscillator's frequency, after ratio and detune, is capped at kMaxFreq.
                double dt = std::min(f * spec.ratio * detune[u], kMaxFreq) / kRate;
                s += spec.level * OscSample(spec.wave, &osc[o * copies + u], dt);
            }
        }
        s *= unisonGain;
        if (v.filter != kNoFilter) {
            // The coefficients are recomputed every 16 samples rather than every sample; the
            // filter state carries through.
            if (i % 16 == 0) {
                double fc = baseCut;
                // filterenv starts the cutoff filterOctaves away and lets it settle exponentially
                // with time constant filterTime.
                if (v.filterOctaves != 0) fc *= std::pow(2.0, v.filterOctaves * std::exp(-t / v.filterTime));
                SetBiquad(&filt, v.filter, fc, v.q);
            }
            s = RunBiquad(&filt, s);
        }
        // Tremolo swings the gain between 1 and 1 - tremDepth.
        if (v.tremDepth > 0) s *= 1 - v.tremDepth * (0.5 + 0.5 * std::sin(2 * kPi * v.tremRate * t));
        if (idx >= 0) (*buf)[idx] += s * env * vel;
    }
}

// Passes needed so a recursive effect reaches its steady state around a loop.
int LoopPasses(bool loop, double decaySeconds, long total) {
    if (!loop) return 1;
    double loopSec = static_cast<double>(total) / kRate;
    // When looping, passes = 1 + ceil(decay / loop length), clamped to 2..8. A decay of 3 s on a 2
    // s loop gives 3.
    int passes = 1 + static_cast<int>(std::ceil(decaySeconds / loopSec));
    return std::min(std::max(passes, 2), 8);
}

void ApplyEcho(const VoiceSpec& v, bool loop, std::vector<double>* buf) {
    if (v.echoMix <= 0 || v.echoFeedback < 0) return;
    const long total = static_cast<long>(buf->size());
    const long delay = std::max(1L, std::lround(v.echoTime * kRate));
    // This is the time the echo takes to fall by 60 dB (a factor of 0.001). echoTime 0.5 with
    // feedback 0.5 gives about 5 s; with feedback 0 it is just echoTime.
    double decay = v.echoFeedback > 0 ? v.echoTime * std::log(0.001) / std::log(v.echoFeedback) : v.echoTime;
    int passes = LoopPasses(loop, decay, total);
    std::vector<double> line(delay, 0.0);
    std::vector<double> dry = *buf;
    long pos = 0;
    // Earlier passes only fill the delay line, so the last pass hears echoes carried round from
    // the loop's end. A one-shot runs a single pass.
    for (int p = 0; p < passes; ++p) {
        for (long i = 0; i < total; ++i) {
            double delayed = line[pos];
            // The line is fed from the dry signal plus feedback; buf changes only on the last
            // pass.
            line[pos] = dry[i] + v.echoFeedback * delayed;
            pos = (pos + 1) % delay;
            if (p == passes - 1) (*buf)[i] = dry[i] + v.echoMix * delayed;
        }
    }
}

// A small mono Schroeder/Moorer room: eight damped combs into four allpasses.
void ApplyReverb(const Recipe& r, std::vector<double>* mix) {
    if (r.reverbMix <= 0) return;
    static const int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpass[4] = {556, 441, 341, 225};
    // Size 0..1 maps to comb feedback 0.70..0.98, and damping 0..1 maps to 0..0.4.
    const double feedback = 0.70 + 0.28 * r.reverbSize;
    const double damp = 0.4 * r.reverbDamp;
    const long total = static_cast<long>(mix->size());
    // The decay time is taken from the longest comb.
    double decay = 1617.0 / kRate * std::log(0.001) / std::log(feedback);
    int passes = LoopPasses(r.loop, decay, total);

    std::vector<std::vector<double>> comb(8), allpass(4);
    std::vector<size_t> ci(8, 0), ai(4, 0);
    std::vector<double> store(8, 0.0);
    for (int k = 0; k < 8; ++k) comb[k].assign(kComb[k], 0.0);
    for (int k = 0; k < 4; ++k) allpass[k].assign(kAllpass[k], 0.0);
    std::vector<double> dry = *mix;
    for (int p = 0; p < passes; ++p) {
        for (long i = 0; i < total; ++i) {
            double in = dry[i] * 0.015;
            double wet = 0;
            for (int k = 0; k < 8; ++k) {
                double out = comb[k][ci[k]];
                // A one-pole low-pass inside each comb's feedback; more damping dulls the tail
                // faster.
                store[k] = out * (1 - damp) + store[k] * damp;
                comb[k][ci[k]] = in + store[k] * feedback;
                if (++ci[k] >= comb[k].size()) ci[k] = 0;
                wet += out;
            }
            for (int k = 0; k < 4; ++k) {
                double b = allpass[k][ai[k]];
                double out = b - wet;
                allpass[k][ai[k]] = wet + b * 0.5;
                if (++ai[k] >= allpass[k].size()) ai[k] = 0;
                wet = out;
            }
            // The dry signal is reduced by up to half, and the wet signal is scaled up with the
            // mix.
            if (p == passes - 1) (*mix)[i] = dry[i] * (1 - 0.5 * r.reverbMix) + wet * 3.0 * r.reverbMix;
        }
    }
}

bool Render(const Recipe& r, const std::string& name, SynthSound* out, std::string* error) {
    const long total = std::lround(r.length * kRate);
    if (total < 1 || total > static_cast<long>(kSynthMaxSeconds * kRate))
        return FailAt(name, r.lengthLine, "length out of range", error);
    const double spb = 60.0 / r.tempo;

    double work = 0;
    for (const VoiceSpec& v : r.voices) {
        for (const NoteEvent& e : v.notes)
            work += static_cast<double>(NoteSamples(v, e.durBeats * spb * v.legato, total)) *
                    v.oscs.size() * v.unison;
    }
    if (work > kMaxWork) return FailAt(name, 0, "too much to render (fewer or shorter notes)", error);

    std::vector<double> mix(total, 0.0);
    std::vector<double> buf;
    for (size_t vi = 0; vi < r.voices.size(); ++vi) {
        const VoiceSpec& v = r.voices[vi];
        buf.assign(total, 0.0);
        // Each voice has its own jitter generator.
        uint32_t jitter = MixSeed(r.seed, 1000 + static_cast<uint32_t>(vi));
        for (size_t ni = 0; ni < v.notes.size(); ++ni) {
            const NoteEvent& e = v.notes[ni];
            double startSec = e.startBeats * spb;
            double vel = e.velocity;
            if (v.jitterTime > 0 || v.jitterVel > 0) {
                // Jitter moves the start by up to ±jitterTime seconds and scales the velocity by 1
                // ± jitterVel.
                startSec += v.jitterTime * RandUnit(&jitter);
                vel *= 1 + v.jitterVel * RandUnit(&jitter);
            }
            long start = std::lround(startSec * kRate);
            // A one-shot note pushed before 0 starts at 0. When looping, a negative start wraps to
            // the end.
            if (!r.loop) start = std::max(0L, start);
            // The seed comes from the recipe seed, voice index and note index, so adding a note
            // leaves other notes' noise unchanged.
            uint32_t seed = MixSeed(MixSeed(r.seed, static_cast<uint32_t>(vi)), static_cast<uint32_t>(ni));
            RenderNote(v, e, start, e.durBeats * spb * v.legato, vel, seed, r.loop, &buf);
        }
        // Echo works per voice before volume is applied; reverb works on the whole mix.
        ApplyEcho(v, r.loop, &buf);
        for (long i = 0; i < total; ++i) mix[i] += buf[i] * v.volume;
    }
    ApplyReverb(r, &mix);

    if (!r.loop) {
        // Short raised-cosine edges: a one-shot must start and end at silence.
        long in = std::min(total / 4, 64L), outLen = std::min(total / 4, 441L);
        for (long i = 0; i < in; ++i) mix[i] *= 0.5 - 0.5 * std::cos(kPi * i / in);
        // i counts back from the last sample, so the last sample (i = 0) is scaled by 0.
        for (long i = 0; i < outLen; ++i) mix[total - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / outLen);
    }
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::fabs(s));
    // The negated test also catches NaN.
    if (!(peak > 1e-9) || !std::isfinite(peak)) return FailAt(name, 0, "the recipe renders silence", error);
    // Scales so the peak lands peakDb below full scale: -6 dB gives about 0.501 * 32767 ≈ 16422.
    const double gain = std::pow(10.0, r.peakDb / 20.0) / peak * 32767.0;
    out->samples.resize(total);
    for (long i = 0; i < total; ++i) {
        double s = std::round(mix[i] * gain);
        out->samples[i] = static_cast<int16_t>(std::min(32767.0, std::max(-32768.0, s)));
    }
    out->loop = r.loop;
    return true;
}

void PutLe(std::vector<uint8_t>* b, uint32_t v, int bytes) {
    // Writes the lowest byte first (little-endian).
    for (int i = 0; i < bytes; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool SynthesiseRecipe(const std::string& text, const std::string& name, SynthSound* out,
                      std::string* error) {
    Recipe r;
    // The whole recipe is parsed and checked before rendering begins.
    if (!ParseRecipe(text, name, &r, error)) return false;
    return Render(r, name, out, error);
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    // Two bytes per mono 16-bit sample after a 44-byte header.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size is the file size minus the 8 bytes of "RIFF" and this field.
    PutLe(&b, 36 + dataBytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(&b, 16, 4);                                   // fmt chunk size
    PutLe(&b, 1, 2);                                    // PCM
    PutLe(&b, 1, 2);                                    // channels
    PutLe(&b, static_cast<uint32_t>(sampleRate), 4);
    PutLe(&b, static_cast<uint32_t>(sampleRate) * 2, 4);  // byte rate
    PutLe(&b, 2, 2);                                    // block align
    PutLe(&b, 16, 2);                                   // bits per sample
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLe(&b, dataBytes, 4);
    for (int16_t s : samples) PutLe(&b, static_cast<uint16_t>(s), 2);
    return b;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // True only when the file opened and the write and flush both succeeded.
    return static_cast<bool>(f.flush());
}

// scenario_pack_core.cpp -- converting and scrambling scenario text for pack-scenario.
#include "tools/scenario_pack_core.h"

#include <cstdio>

#include "platform/platform.h"
#include "script/scenario_file.h"

namespace {

// These are the lead-byte ranges of two-byte code page 932 characters. The trail byte is not
// tested here.
bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Every occurrence of end splits, so n line ends give n+1 pieces: "a\nb\n" gives "a", "b" and "".
// Both directions rejoin with a line end only between pieces, so a final line end survives the
// round trip.
std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));  // after a final line end this is empty
    return lines;
}

bool ToSjis(const std::string& utf8, std::string* sjis) {
    std::string out(utf8.size() * 2 + 8, '\0');
    const int n = PlatUtf8ToSjis(utf8.data(), utf8.size(), &out[0], out.size());
    // A negative count from the converter means failure, and *sjis is left as it was.
    if (n < 0) return false;
    out.resize(size_t(n));
    *sjis = out;
    return true;
}

bool ToUtf8(const std::string& sjis, std::string* utf8) {
    // One code page 932 byte can become up to three UTF-8 bytes, hence the factor of 3. On failure
    // *utf8 is left as it was.
    std::string out(sjis.size() * 3 + 8, '\0');
    const int n = PlatSjisToUtf8(sjis.data(), sjis.size(), &out[0], out.size());
    if (n < 0) return false;
    out.resize(size_t(n));
    *utf8 = out;
    return true;
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one.
size_t Utf8Length(const std::string& s, size_t i, uint32_t* codePoint) {
    const uint8_t b = uint8_t(s[i]);
    // The lead byte fixes the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3,
    // 11110xxx gives 4. A continuation byte or 0xF8 and above gives 0.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // 0x7F >> n keeps the payload bits of the lead byte: 0x1F for n=2, 0x0F for n=3, 0x07 for n=4.
    // For C3 A9, cp starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const uint8_t c = uint8_t(s[i + k]);
        // Every following byte must have the form 10xxxxxx, or the sequence is rejected.
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    *codePoint = cp;
    return n;
}

std::string CodePointName(uint32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
    return name;
}

// Whether a converted line holds only ASCII and two-byte characters, and as many single
// bytes as the source had ASCII characters (so nothing was folded onto an ASCII byte).
bool FastLineOk(const std::string& utf8, const std::string& sjis) {
    // ascii counts the UTF-8 bytes below 0x80, and each such byte is one ASCII character.
    size_t ascii = 0;
    for (char c : utf8)
        if (uint8_t(c) < 0x80) ++ascii;
    size_t single = 0;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const uint8_t b = uint8_t(sjis[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++single;
        } else if (IsSjisLead(b) && i + 1 < sjis.size()) {
            ++i;
        } else {
            return false;
        }
    }
    // When the converter maps a non-ASCII character onto a single byte below 0x80, single exceeds
    // ascii and the line goes to the slow pass.
    return single == ascii;
}

// Character by character, to name the column of the first character that cannot be stored.
bool ConvertLineSlowly(const std::string& utf8, std::string* sjis, int* column, std::string* message) {
    sjis->clear();
    int col = 1;
    // col advances once per character, not per byte, so the column matches the header's count in
    // characters.
    for (size_t i = 0; i < utf8.size(); ++col) {
        *column = col;
        uint32_t cp = 0;
        const size_t n = Utf8Length(utf8, i, &cp);
        if (n == 0) {
            *message = "not valid UTF-8";
            return false;
        }
        const std::string one = utf8.substr(i, n);
        i += n;
        // A zero is caught before conversion so that its own message, not a conversion error,
        // names it.
        if (cp == 0) {
            *message = "a zero byte would end the scenario here";
            return false;
        }
        if (cp < 0x80) {
            *sjis += one;
            continue;
        }
        std::string converted;
        // Each character is converted alone, so a failure points at exactly this column.
        if (!ToSjis(one, &converted)) {
            *message = CodePointName(cp) + " cannot be written in code page 932";
            return false;
        }
        // Exactly two bytes starting with a lead byte are required. Any other result is refused,
        // even when the converter succeeded.
        if (converted.size() != 2 || !IsSjisLead(uint8_t(converted[0]))) {
            *message = CodePointName(cp) + " has no two-byte form in code page 932 (the game shows only two-byte characters)";
            return false;
        }
        *sjis += converted;
    }
    return true;
}

}  // namespace

bool ScrambleScenarioText(const std::string& sjis, std::vector<uint8_t>* stored, size_t* badOffset) {
    stored->clear();
    stored->reserve(sjis.size());
    for (size_t i = 0; i < sjis.size(); ++i) {
        const uint8_t b = uint8_t(sjis[i]);
        // The stored byte rule forbids kScenarioReservedByte and zero. The offset of the first
        // such byte is reported, and *stored then holds only the bytes before it.
        if (b == kScenarioReservedByte || b == 0) {
            *badOffset = i;
            return false;
        }
        stored->push_back(ScrambleScenarioByte(b));
    }
    return true;
}

bool PackScenarioText(const std::string& utf8In, std::vector<uint8_t>* stored, ScenarioTextError* error) {
    std::string utf8 = utf8In;
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    std::vector<std::string> lines = SplitLines(utf8, "\n");
    std::string sjis;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::string& line = lines[l];
        // A CR before the LF is dropped, so LF and CR LF input give the same bytes.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string converted;
        // The whole line is converted at once first. The character-by-character pass runs only
        // when that fails or the line does not pass FastLineOk, and then it also produces the
        // converted line.
        if (!ToSjis(line, &converted) || !FastLineOk(line, converted)) {
            int column = 0;
            std::string message;
            if (!ConvertLineSlowly(line, &converted, &column, &message)) {
                *error = {int(l) + 1, column, message};
                return false;
            }
        }
        sjis += converted;
        // CR LF goes only between pieces, so a text ending in a line end ends in CR LF followed by
        // the empty last piece.
        if (l + 1 < lines.size()) sjis += "\r\n";
    }
    // Every line was checked above, so this only guards the byte rule itself.
    size_t bad = 0;
    if (!ScrambleScenarioText(sjis, stored, &bad)) {
        *error = {0, 0, "byte " + std::to_string(bad) + " cannot be stored"};
        return false;
    }
    // The size is checked after scrambling, so *stored is already filled when false comes back
    // here.
    if (sjis.size() > kScenarioTextSize - 1) {
        *error = {0, 0, "the scenario is " + std::to_string(sjis.size()) + " bytes; the game reads at most " +
                            std::to_string(kScenarioTextSize - 1)};
        return false;
    }
    return true;
}

bool UnpackScenarioText(const std::vector<uint8_t>& stored, std::string* utf8, ScenarioTextError* error) {
    std::string sjis;
    for (uint8_t s : stored) {
        // Reading stops at the first kScenarioEndByte, as the game does; anything after it is
        // dropped.
        if (s == kScenarioEndByte) break;
        sjis += char(UnscrambleScenarioByte(s));
    }
    // Only CR LF splits lines, so a lone CR or LF stays inside its line.
    std::vector<std::string> lines = SplitLines(sjis, "\r\n");
    utf8->clear();
    for (size_t l = 0; l < lines.size(); ++l) {
        std::string converted;
        if (!ToUtf8(lines[l], &converted)) {
            // Find the character that does not convert.
            const std::string& line = lines[l];
            int column = 1;
            for (size_t i = 0; i < line.size(); ++column) {
                // Any byte of 0x80 or above with a byte after it is taken as a pair, otherwise one
                // byte. The walk stops at the first piece that fails, so column names it.
                const size_t n = uint8_t(line[i]) >= 0x80 && i + 1 < line.size() ? 2 : 1;
                std::string one;
                if (!ToUtf8(line.substr(i, n), &one)) break;
                i += n;
            }
            *error = {int(l) + 1, column, "not code page 932 text"};
            return false;
        }
        *utf8 += converted;
        if (l + 1 < lines.size()) *utf8 += "\n";
    }
    return true;
}

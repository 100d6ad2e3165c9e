// scenario_pack_core.h -- a scenario writer's UTF-8 text to the stored scenario file and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a text cannot be stored. Lines and columns count from 1, columns in characters;
// line 0 means the text as a whole.
struct ScenarioTextError {
    int line = 0;
    int column = 0;
    std::string message;
};

// UTF-8 with LF or CR LF line ends (a leading byte-order mark is dropped) to code page 932
// with CR LF, scrambled. Every character that is not ASCII must have a two-byte form, because
// the game reads every byte 0x80 or above as the start of one.
bool PackScenarioText(const std::string& utf8, std::vector<uint8_t>* stored, ScenarioTextError* error);
// The stored file back to UTF-8 with LF line ends, read as the game reads it.
bool UnpackScenarioText(const std::vector<uint8_t>& stored, std::string* utf8, ScenarioTextError* error);
// The byte rule alone over code page 932 text; false with the offset of the first byte that
// cannot be stored (the reserved byte, or a zero byte, which would end the text early).
bool ScrambleScenarioText(const std::string& sjis, std::vector<uint8_t>* stored, size_t* badOffset);

// scenario_file.h -- how the scenario is stored on disk. The game and qmtool share this one
// byte rule, so a packed scenario always reads back as it was written.
#pragma once

#include <cstddef>
#include <cstdint>

// The text buffer, terminator included; a longer file is cut to fit.
constexpr size_t kScenarioTextSize = 1048576;

// A text byte t is stored as (K - t) mod 256; the rule is its own inverse.
constexpr uint8_t kScenarioKey = 0xFE;
// Reading stops at this stored byte, so the text byte that would be stored as it can never
// be part of a scenario. With this K that byte is 0xFF, which code page 932 never uses.
constexpr uint8_t kScenarioEndByte = 0xFF;
constexpr uint8_t kScenarioReservedByte = uint8_t(kScenarioKey - kScenarioEndByte);

// ".\Scenario\prolog0.tis", the one scenario of the game.
constexpr const char kScenarioPath[] = ".\\Scenario\\prolog0.tis";

constexpr uint8_t ScrambleScenarioByte(uint8_t textByte) { return uint8_t(kScenarioKey - textByte); }
constexpr uint8_t UnscrambleScenarioByte(uint8_t storedByte) { return uint8_t(kScenarioKey - storedByte); }

static_assert(kScenarioReservedByte == 0xFF, "the reserved text byte must be one code page 932 never uses");
static_assert(UnscrambleScenarioByte(ScrambleScenarioByte(0x5B)) == 0x5B, "the rule must be its own inverse");

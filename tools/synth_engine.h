// synth_engine.h -- turns a sound recipe (text) into 16-bit mono samples and WAV bytes.
// Pure standard C++ so the tests can call it without the game or SDL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSynthSampleRate = 44100;
constexpr double kSynthMaxSeconds = 120.0;

struct SynthSound {
    std::vector<int16_t> samples;  // mono, kSynthSampleRate
    bool loop = false;             // the recipe asked for a seamless loop
};

// Renders a recipe. On failure returns false and sets *error to "NAME:LINE: message"
// (line 0 when the fault is not on one line). The output is the same for the same text.
bool SynthesiseRecipe(const std::string& text, const std::string& name, SynthSound* out,
                      std::string* error);

// A complete RIFF/WAVE file: PCM, 16-bit, one channel.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// synth.cpp -- qmtool synth RECIPE OUT.wav: renders one sound recipe to a WAV file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/commands.h"
#include "tools/synth_engine.h"

// Exit status 2 for usage, read, size and write failures, and 1 for a recipe error whose message
// already starts with "name:line:". 0 once the WAV is written.
int CmdSynth(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qmtool synth RECIPE OUT.wav\n");
        return 2;
    }
    std::ifstream in(argv[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qmtool synth: cannot read %s\n", argv[0]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // More than 1 << 20 bytes (1 MiB) is refused before parsing begins.
    if (text.str().size() > (1u << 20)) {  // recipes are a few hundred lines
        std::fprintf(stderr, "qmtool synth: %s is too large for a recipe\n", argv[0]);
        return 2;
    }
    SynthSound sound;
    std::string error;
    if (!SynthesiseRecipe(text.str(), argv[0], &sound, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The samples are written as one channel at kSynthSampleRate; sound.loop is not part of the
    // WAV.
    if (!WriteFileBytes(argv[1], EncodeWav(sound.samples, kSynthSampleRate))) {
        std::fprintf(stderr, "qmtool synth: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}

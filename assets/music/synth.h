#pragma once

#include <vector>

namespace mv::music {

inline constexpr int kSampleRate = 44100;

enum class Voice {
    Bell,    // struck, rings on after the note
    Brass,   // held lead and chords, brightening as it swells
    Bass,    // plucked triangle
    Pad,     // soft sustained chord under the rest
    Timpani, // tuned drum
    Shaker,  // short noise tick, pitch ignored
};

struct Note {
    double beat;   // start, in beats from the piece's start
    double length; // in beats
    int pitch;     // MIDI note number, 69 = A 440 Hz
    Voice voice;
    double level = 1.0;
};

struct Piece {
    int number;   // the file is libfile<number>
    double tempo; // beats per minute
    std::vector<Note> notes;
};

// Mono samples in -1..1: the notes, a little room around them and a short fade at the end,
// peaking at -1 dBFS.
std::vector<float> render(const Piece& piece);

} // namespace mv::music

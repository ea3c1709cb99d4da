// Composes the win music: one short piece for each kind of win the ticker announces, written
// as 16-bit mono WAV files "libfile<n>.wav" for the encoder. The second piece of each pair (the
// jackpot or the pure hand) is the longer and more festive one.
#include "synth.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

using mv::music::Note;
using mv::music::Piece;
using mv::music::Voice;

// Gathers the notes of one piece. Times are absolute beats from the piece's start, so the adding
// calls may come in any sequence without moving a note. The sequence still matters to the noise:
// render seeds each note by its place in the list, so an inserted note changes the hiss of those
// after it.
class Score {
public:
    Score(int number, double tempo) : m_piece{number, tempo, {}} {}

    Score& note(double beat, double length, int pitch, Voice v, double level) {
        m_piece.notes.push_back({beat, length, pitch, v, level});
        return *this;
    }
    // The notes start together and their levels add up: four at 0.3 can reach 1.2. That does no
    // harm in the float mix, because render scales the finished piece to its peak.
    Score& chord(double beat, double length, std::initializer_list<int> pitches, Voice v,
                 double level) {
        for (int p : pitches)
            note(beat, length, p, v, level);
        return *this;
    }
    // One note after the other, `step` beats apart.
    Score& run(double beat, double step, double length, std::initializer_list<int> pitches, Voice v,
               double level) {
        // The length is independent of the step. A step of 0.5 from beat 0 starts four notes at 0,
        // 0.5, 1 and 1.5; a length above the step makes neighbours overlap.
        for (int p : pitches) {
            note(beat, length, p, v, level);
            beat += step;
        }
        return *this;
    }
    // A drum roll that swells from `from` to `to`.
    Score& roll(double beat, double beats, int pitch, double from, double to) {
        // Six strokes a beat, so 1.5 beats give 9. The last stroke stays just below `to`: from
        // 0.25 to 0.7 in six strokes it has 0.25 + 0.45 * 5 / 6 = 0.625, which leaves room for a
        // stronger hit after the roll.
        const int strokes = static_cast<int>(beats * 6.0);
        for (int i = 0; i < strokes; ++i)
            note(beat + i / 6.0, 0.1, pitch, Voice::Timpani, from + (to - from) * i / strokes);
        return *this;
    }
    Score& shakers(double beat, double beats, double level) {
        // A tick every half beat, the accent on whole beats counted from `beat`, not from the
        // piece's start. Starting at 7.5, the loud ticks are 7.5, 8.5 and so on. Steps of 0.5 are
        // exact in binary, so the comparison with 0.0 holds.
        for (double b = 0.0; b < beats; b += 0.5)
            note(beat + b, 0.1, 0, Voice::Shaker,
                 b - static_cast<int>(b) == 0.0 ? level : level * 0.6);
        return *this;
    }
    Piece piece() const { return m_piece; }

private:
    Piece m_piece;
};

// MIDI note numbers.
enum : int {
    // An octave is 12 numbers. The enum is unscoped so that its names convert to the int pitches
    // Score takes.
    C2 = 36,
    D2 = 38,
    Eb2 = 39,
    F2 = 41,
    G2 = 43,
    Ab2 = 44,
    A2 = 45,
    Bb2 = 46,
    C3 = 48,
    D3 = 50,
    Eb3 = 51,
    F3 = 53,
    G3 = 55,
    C4 = 60,
    D4 = 62,
    Eb4 = 63,
    E4 = 64,
    F4 = 65,
    Fs4 = 66,
    G4 = 67,
    Ab4 = 68,
    A4 = 69,
    Bb4 = 70,
    B4 = 71,
    C5 = 72,
    Cs5 = 73,
    D5 = 74,
    Eb5 = 75,
    E5 = 76,
    F5 = 77,
    Fs5 = 78,
    G5 = 79,
    Ab5 = 80,
    A5 = 81,
    Bb5 = 82,
    B5 = 83,
    C6 = 84,
    Cs6 = 85,
    D6 = 86,
    Eb6 = 87,
    E6 = 88,
    F6 = 89,
    Fs6 = 90,
    G6 = 91,
    Ab6 = 92,
    A6 = 93,
    Bb6 = 94,
    B6 = 95,
    C7 = 96,
    D7 = 98,
    Eb7 = 99,
    F7 = 101,
    G7 = 103,
};

// Levels matter only in proportion to each other within a piece, since render normalises the sum.
// A lead note sounds alone and gets more than each note of a chord, whose levels add up.
constexpr double kLead = 0.5, kChord = 0.3, kBell = 0.35, kBass = 0.5, kPad = 0.14;

// Four of a kind: a bright arpeggio and a "ta-da" in C.
Piece fourOfAKind() {
    // The number selects the piece on the command line and names its file, so it must be unique
    // among the pieces. At 132 beats a minute a beat lasts 60 / 132 = 0.45 s.
    Score s(10, 132);
    s.run(0, 0.5, 0.5, {C5, E5, G5, C6}, Voice::Bell, kBell);
    s.note(0, 1, C3, Voice::Bass, kBass).note(1, 1, G2, Voice::Bass, kBass);
    // The short chord ends at 2.5, and the quarter beat of silence before 2.75 sets off the held
    // one.
    s.chord(2, 0.5, {E5, G5, C6}, Voice::Brass, kChord);
    s.chord(2.75, 2, {C5, E5, G5, C6}, Voice::Brass, kChord);
    s.chord(2.75, 2.5, {C4, E4, G4}, Voice::Pad, kPad);
    s.note(2.75, 2, C3, Voice::Bass, kBass).note(2.75, 0.1, 0, Voice::Shaker, 0.15);
    return s.piece();
}

// Pure or jackpot four of a kind: the same arpeggio with its echo, then a full cadence.
Piece fourOfAKindJackpot() {
    Score s(11, 132);
    s.roll(0, 1, C3, 0.25, 0.7);
    s.run(1, 0.5, 0.5, {C5, E5, G5, C6}, Voice::Bell, kBell);
    // The echo is the last three notes an octave up at half level. Starting a quarter beat late,
    // it falls between the notes of the first run: 1.25, 1.75 and 2.25 against 1, 1.5, 2 and 2.5.
    s.run(1.25, 0.5, 0.5, {E6, G6, C7}, Voice::Bell, kBell * 0.5);
    s.note(1, 1, C3, Voice::Bass, kBass).note(2, 1, G2, Voice::Bass, kBass);
    // The cadence goes F, G, C. Chords 0.75 beats apart but 0.7 long leave a small gap, so each is
    // heard as a new stroke.
    s.chord(3, 0.7, {F5, A5, C6}, Voice::Brass, kChord).note(3, 0.7, F2, Voice::Bass, kBass);
    s.chord(3.75, 0.7, {G5, B5, D6}, Voice::Brass, kChord).note(3.75, 0.7, G2, Voice::Bass, kBass);
    s.chord(4.5, 2.5, {C5, E5, G5, C6}, Voice::Brass, kChord);
    s.chord(4.5, 2.8, {C4, E4, G4}, Voice::Pad, kPad);
    s.note(4.5, 2.5, C2, Voice::Bass, kBass).note(4.5, 0.2, C3, Voice::Timpani, 0.7);
    s.run(4.5, 0.25, 0.5, {C6, E6, G6, C7}, Voice::Bell, kBell * 0.6);
    s.shakers(3, 2, 0.15);
    return s.piece();
}

// Straight flush: a scale that runs up to the chord, hit twice and held, in D.
Piece straightFlush() {
    Score s(20, 144);
    // Eight notes a quarter beat apart fill the two beats before the first chord. At 0.3 each
    // overlaps the next by 0.05, which binds the scale together.
    s.run(0, 0.25, 0.3, {D5, E5, Fs5, G5, A5, B5, Cs6, D6}, Voice::Brass, kLead * 0.8);
    s.note(0, 2, D3, Voice::Bass, kBass);
    s.chord(2, 0.35, {D5, Fs5, A5, D6}, Voice::Brass, kChord);
    s.chord(2.5, 0.35, {D5, Fs5, A5, D6}, Voice::Brass, kChord);
    s.chord(3, 2, {D5, Fs5, A5, D6}, Voice::Brass, kChord);
    s.chord(3, 2, {D6, Fs6, A6}, Voice::Bell, kBell * 0.6);
    s.chord(3, 2.3, {D4, Fs4, A4}, Voice::Pad, kPad);
    // The 1.5 beats of shaker give three ticks, at 2, 2.5 and 3, one under each chord.
    s.note(3, 2, D2, Voice::Bass, kBass).shakers(2, 1.5, 0.15);
    return s.piece();
}

// Pure or jackpot straight flush: the run answered an octave higher, then a cadence with a roll.
Piece straightFlushJackpot() {
    Score s(21, 144);
    s.run(0, 0.25, 0.3, {D5, E5, Fs5, G5, A5, B5, Cs6, D6}, Voice::Brass, kLead * 0.8);
    s.run(2, 0.25, 0.3, {A5, B5, Cs6, D6, E6, Fs6, G6, A6}, Voice::Bell, kBell);
    s.run(2, 0.25, 0.3, {A4, B4, Cs5, D5, E5, Fs5, G5, A5}, Voice::Brass, kLead * 0.5);
    s.note(0, 2, D3, Voice::Bass, kBass).note(2, 2, A2, Voice::Bass, kBass);
    s.chord(4, 0.7, {G4, B4, D5, G5}, Voice::Brass, kChord).note(4, 0.7, G2, Voice::Bass, kBass);
    s.chord(4.75, 0.7, {A4, Cs5, E5, A5}, Voice::Brass, kChord);
    // Three strokes between 5 and 5.5 lead into the timpani hit on the final chord.
    s.note(4.75, 0.7, A2, Voice::Bass, kBass).roll(5, 0.5, A2, 0.3, 0.6);
    s.chord(5.5, 2.5, {D5, Fs5, A5, D6}, Voice::Brass, kChord);
    s.chord(5.5, 2.8, {D4, Fs4, A4}, Voice::Pad, kPad);
    s.note(5.5, 2.5, D2, Voice::Bass, kBass).note(5.5, 0.2, D3, Voice::Timpani, 0.8);
    s.run(5.5, 0.25, 0.5, {D6, Fs6, A6, D7}, Voice::Bell, kBell * 0.6);
    s.shakers(4, 3.5, 0.15);
    return s.piece();
}

// Five of a kind: a triplet fanfare in E flat that climbs to a big chord with sparkles.
Score& fanfareEb(Score& s, double at) {
    // All times are relative to `at`, so the same bars serve from beat 0 or after an opening roll.
    // The triplet fills the first beat and the long notes follow; pad and bass end at `at` + 4,
    // where the caller goes on.
    s.run(at, 1.0 / 3.0, 0.25, {Bb4, Bb4, Bb4}, Voice::Brass, kLead);
    s.note(at + 1, 0.9, Eb5, Voice::Brass, kLead).note(at + 2, 0.4, G5, Voice::Brass, kLead);
    s.note(at + 2.5, 1.4, Bb5, Voice::Brass, kLead);
    s.chord(at + 1, 3, {Eb4, G4, Bb4}, Voice::Pad, kPad);
    s.note(at + 1, 1.5, Eb3, Voice::Bass, kBass).note(at + 2.5, 1.5, Bb2, Voice::Bass, kBass);
    return s.shakers(at + 1, 3, 0.12);
}

Piece fiveOfAKind() {
    Score s(30, 120);
    fanfareEb(s, 0);
    s.chord(4, 2, {Eb5, G5, Bb5, Eb6}, Voice::Brass, kChord);
    s.chord(4, 2.3, {Eb4, G4, Bb4}, Voice::Pad, kPad);
    s.note(4, 2, Eb2, Voice::Bass, kBass).note(4, 0.2, Eb2, Voice::Timpani, 0.8);
    s.run(4, 0.25, 0.5, {Eb6, G6, Bb6, Eb7}, Voice::Bell, kBell * 0.6);
    return s.piece();
}

// Pure or jackpot five of a kind: a roll, the fanfare, a second phrase and a glissando.
Piece fiveOfAKindJackpot() {
    Score s(31, 120);
    s.roll(0, 1, Bb2, 0.25, 0.7);
    // The roll takes beat 0, so the fanfare fills 1 to 5 and the second phrase enters at 5.
    fanfareEb(s, 1);
    s.run(5, 1.0 / 3.0, 0.25, {Eb5, Eb5, Eb5}, Voice::Brass, kLead);
    s.chord(6, 0.9, {Ab4, C5, Eb5, Ab5}, Voice::Brass, kChord)
        .note(6, 0.9, Ab2, Voice::Bass, kBass);
    s.chord(7, 0.9, {Bb4, D5, F5, Bb5}, Voice::Brass, kChord).note(7, 0.9, Bb2, Voice::Bass, kBass);
    s.roll(7.5, 0.5, Bb2, 0.3, 0.6);
    s.chord(8, 2.5, {Eb5, G5, Bb5, Eb6}, Voice::Brass, kChord);
    s.chord(8, 2.8, {Eb4, G4, Bb4}, Voice::Pad, kPad);
    s.note(8, 2.5, Eb2, Voice::Bass, kBass).note(8, 0.2, Eb2, Voice::Timpani, 0.9);
    // Eight notes an eighth of a beat apart last 62.5 ms each at this tempo before the next one
    // starts. Held for 0.6 beats, they blur into a glissando.
    s.run(8, 0.125, 0.6, {Eb6, F6, G6, Ab6, Bb6, C7, D7, Eb7}, Voice::Bell, kBell * 0.55);
    s.shakers(5, 3, 0.12);
    return s.piece();
}

// Royal flush: a stately fanfare in F, a melody over B flat and C, and the tonic with bells.
Score& royalFanfare(Score& s, double at) {
    // The phrase is six beats long: triplet, climb, then from `at` + 4 a melody over two one-beat
    // chords. The closing chord therefore belongs at `at` + 6, which is 6 in royalFlush and 7.5
    // after the jackpot's roll.
    s.run(at, 1.0 / 3.0, 0.25, {C5, C5, C5}, Voice::Brass, kLead);
    s.note(at + 1, 1, F5, Voice::Brass, kLead).note(at + 2, 0.5, A5, Voice::Brass, kLead);
    s.note(at + 2.5, 1.4, C6, Voice::Brass, kLead);
    s.chord(at + 1, 3, {F4, A4, C5}, Voice::Pad, kPad);
    s.note(at + 1, 3, F2, Voice::Bass, kBass).note(at + 1, 0.2, F2, Voice::Timpani, 0.7);
    s.run(at + 4, 0.5, 0.45, {A5, G5, F5, G5}, Voice::Brass, kLead);
    s.chord(at + 4, 1, {Bb4, D5, F5}, Voice::Pad, kPad * 1.3)
        .note(at + 4, 1, Bb2, Voice::Bass, kBass);
    s.chord(at + 5, 1, {C5, E5, G5}, Voice::Pad, kPad * 1.3)
        .note(at + 5, 1, C3, Voice::Bass, kBass);
    return s.shakers(at + 1, 5, 0.12);
}

Piece royalFlush() {
    Score s(40, 112);
    royalFanfare(s, 0);
    s.chord(6, 2.5, {F5, A5, C6, F6}, Voice::Brass, kChord);
    s.chord(6, 2.8, {F4, A4, C5}, Voice::Pad, kPad);
    s.note(6, 2.5, F2, Voice::Bass, kBass).note(6, 0.2, F2, Voice::Timpani, 0.8);
    s.note(6.5, 0.2, C3, Voice::Timpani, 0.6);
    s.run(6, 0.25, 0.6, {F6, A6, C7, F7}, Voice::Bell, kBell * 0.6);
    return s.piece();
}

// Jackpot royal flush: a long roll, the royal fanfare, and a lift into G for the grand close.
Piece royalFlushJackpot() {
    Score s(41, 112);
    s.roll(0, 1.5, F2, 0.2, 0.8);
    royalFanfare(s, 1.5);
    s.chord(6.5, 1, {D5, Fs5, A5, C6}, Voice::Brass, kChord).note(6.5, 1, D3, Voice::Bass, kBass);
    s.roll(7, 0.5, D3, 0.3, 0.7);
    s.chord(7.5, 3, {G5, B5, D6, G6}, Voice::Brass, kChord);
    s.chord(7.5, 3.3, {G4, B4, D5}, Voice::Pad, kPad);
    s.note(7.5, 3, G2, Voice::Bass, kBass).note(7.5, 0.2, G2, Voice::Timpani, 0.9);
    s.note(8, 0.2, D3, Voice::Timpani, 0.6);
    s.run(7.5, 0.125, 0.7, {G5, A5, B5, C6, D6, E6, Fs6, G6, A6, B6, D7, G7}, Voice::Bell,
          kBell * 0.5);
    s.shakers(7.5, 3, 0.12);
    return s.piece();
}

// Writes the low byte first, as WAV requires, whatever the byte order of the machine: 0x1234
// becomes 0x34, 0x12.
void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const std::filesystem::path& file, const std::vector<float>& samples) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: the 44 header bytes less the first 8, plus the
    // data. One second is 88200 data bytes, so 88236 is written.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, mv::music::kSampleRate);
    // Bytes per second, then bytes per sample frame and bits per sample. All three follow from
    // 16-bit mono and must change together with the channel count or sample width.
    put32(out, mv::music::kSampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    // Samples must lie in -1..1, or the value would not fit 16 bits. The peak of 0.891 that render
    // leaves becomes 29195. The step through int16_t keeps the sign, so -1 is stored as 0xffff.
    for (float s : samples)
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
    return static_cast<bool>(out);
}

} // namespace

// Exits with 2 on wrong usage and 1 at the first number that is unknown or cannot be written;
// files finished before that stay.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mvmusic OUTPUT_DIR NUMBER...\n");
        return 2;
    }
    // Composing only fills note lists, so all pieces are made up front; the costly rendering is
    // done just for the numbers asked for.
    const Piece pieces[] = {fourOfAKind(),          fourOfAKindJackpot(), straightFlush(),
                            straightFlushJackpot(), fiveOfAKind(),        fiveOfAKindJackpot(),
                            royalFlush(),           royalFlushJackpot()};
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    for (int i = 2; i < argc; ++i) {
        // Text without a leading number gives 0, which no piece has, so it ends in the error
        // below.
        const int number = std::atoi(argv[i]);
        const Piece* piece = nullptr;
        for (const Piece& p : pieces) {
            if (p.number == number)
                piece = &p;
        }
        if (!piece) {
            std::fprintf(stderr, "mvmusic: no piece is composed for %s\n", argv[i]);
            return 1;
        }
        const auto file = dir / ("libfile" + std::to_string(number) + ".wav");
        if (!writeWav(file, mv::music::render(*piece))) {
            std::fprintf(stderr, "mvmusic: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}

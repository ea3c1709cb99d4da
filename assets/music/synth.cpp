/*
 * Computes the sound of a piece from formulas, without recorded samples. render adds every note
 * into one buffer, asking sample for its value at each moment, then sends the sum through addRoom,
 * fades the end and scales the result to a fixed peak. The scaling comes last because overlapping
 * notes, room and fade all change the peak. Nothing is kept between calls, and the noise is seeded
 * from the piece's number and the note's position.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace mv::music {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTail = 1.1;    // s of ringing and room after the last note ends
constexpr double kFadeOut = 0.3; // s

// Twelve steps double the frequency: 57 gives 220 Hz, 69 gives 440 and 81 gives 880.
double frequency(int pitch) {
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// Attack, then held, then released over `release` s after `held` s.
double envelope(double t, double attack, double held, double release) {
    // `held` counts from the start of the note, attack included. With attack 0.03, held 0.5 and
    // release 0.12, the level is full from 0.03 to 0.5, half at 0.56 and zero from 0.62.
    if (t < attack)
        return t / attack;
    if (t < held)
        return 1.0;
    return std::max(0.0, 1.0 - (t - held) / release);
}

// A tiny deterministic noise source, so that every build writes the same files.
class Noise {
public:
    // The multiplication spreads neighbouring seeds apart, since render hands out consecutive
    // ones. Unsigned overflow wraps by definition here and in next.
    explicit Noise(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    double next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 give 0 up to just below 2, shifted to -1 up to just
        // below 1.
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t m_state;
};

// How long a voice sounds past the end of its note.
double ringOf(Voice v) {
    // For brass, bass and pad this must not be shorter than the release in sample, or the note
    // would be cut off with a click: the pad rings 0.45 s for a release of 0.4.
    switch (v) {
    case Voice::Bell: return 1.4;
    case Voice::Brass: return 0.15;
    case Voice::Bass: return 0.1;
    case Voice::Pad: return 0.45;
    case Voice::Timpani: return 1.0;
    case Voice::Shaker: return 0.1;
    }
    return 0.0;
}

double sample(const Note& n, double t, double held, double f, Noise& noise) {
    switch (n.voice) {
    case Voice::Bell: {
        // The upper partials die away first, which is what makes it sound struck.
        static constexpr std::array<std::array<double, 2>, 4> kPartials = {
            {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}, {4.16, 0.06}}};
        double v = 0.0;
        for (size_t k = 0; k < kPartials.size(); ++k) {
            const double decay = 0.55 / static_cast<double>(k + 1);
            v += kPartials[k][1] * std::exp(-t / decay) *
                 std::sin(2.0 * kPi * f * kPartials[k][0] * t);
        }
        return v * std::min(1.0, t / 0.004);
    }
    case Voice::Brass: {
        const double env = envelope(t, 0.03, held, 0.12) * (t < 0.13 ? 1.0 : 0.85);
        const double vibrato = 1.0 + 0.004 * std::min(1.0, std::max(0.0, t - 0.2) / 0.3) *
                                         std::sin(2.0 * kPi * 5.2 * t);
        // The exponent falls from 1.9 to 1.2 in the first 80 ms, so the upper harmonics grow in:
        // the eighth rises from about 0.02 to 0.08 of the fundamental.
        const double brightness = 1.9 - 0.7 * std::min(1.0, t / 0.08);
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin(2.0 * kPi * f * vibrato * k * t) / std::pow(k, brightness);
        return 0.6 * env * v;
    }
    case Voice::Bass: {
        const double phase = f * t - std::floor(f * t);
        // Phase 0 gives 1, a quarter 0 and a half -1. The wave starts at its peak, so the short
        // attack is needed to avoid a click.
        const double triangle = 2.0 * std::abs(2.0 * phase - 1.0) - 1.0;
        return triangle * envelope(t, 0.008, held, 0.08) * (0.45 + 0.55 * std::exp(-t / 0.5));
    }
    case Voice::Pad: {
        double v = 0.0;
        // Three copies slightly out of tune beat slowly against each other; at 440 Hz neighbours
        // differ by 1.32 Hz.
        for (double detune : {0.997, 1.0, 1.003})
            v += std::sin(2.0 * kPi * f * detune * t) + 0.2 * std::sin(4.0 * kPi * f * detune * t);
        return v / 3.0 * envelope(t, 0.18, held, 0.4);
    }
    case Voice::Timpani: {
        // The head's pitch settles after the stroke; the mallet is a short burst of noise.
        const double glide = f * (1.0 + 0.5 * std::exp(-t / 0.02));
        const double body = std::sin(2.0 * kPi * glide * t) * std::exp(-t / 0.35) +
                            0.4 * std::sin(2.0 * kPi * 1.5 * f * t) * std::exp(-t / 0.12);
        return body + 0.3 * noise.next() * std::exp(-t / 0.008);
    }
    case Voice::Shaker: return noise.next() * std::min(1.0, t / 0.002) * std::exp(-t / 0.035);
    }
    return 0.0;
}

// Schroeder's room: four damped combs in parallel, two all-passes after them.
std::vector<float> addRoom(const std::vector<float>& dry) {
    constexpr std::array<double, 4> kCombMs = {29.7, 37.1, 41.1, 43.7};
    constexpr std::array<double, 2> kAllPassMs = {5.0, 1.7};
    constexpr double kFeedback = 0.77, kDamping = 0.3, kAllPassGain = 0.7, kWet = 0.18;
    std::vector<double> wet(dry.size(), 0.0);
    for (double ms : kCombMs) {
        std::vector<double> line(static_cast<size_t>(ms * kSampleRate / 1000.0), 0.0);
        size_t at = 0;
        double low = 0.0;
        for (size_t i = 0; i < dry.size(); ++i) {
            const double out = line[at];
            // A low-pass inside the feedback loop, so high tones die sooner than low ones, as in a
            // real room. The feedback must stay below 1 for the echoes to die away.
            low = out * (1.0 - kDamping) + low * kDamping;
            line[at] = dry[i] + low * kFeedback;
            at = (at + 1) % line.size();
            wet[i] += out / static_cast<double>(kCombMs.size());
        }
    }
    for (double ms : kAllPassMs) {
        std::vector<double> line(static_cast<size_t>(ms * kSampleRate / 1000.0), 0.0);
        size_t at = 0;
        for (double& s : wet) {
            const double delayed = line[at];
            const double in = s + delayed * kAllPassGain;
            line[at] = in;
            // Overwrites `wet` in place, so the second all-pass works on the output of the first.
            s = delayed - in * kAllPassGain;
            at = (at + 1) % line.size();
        }
    }
    std::vector<float> out(dry.size());
    for (size_t i = 0; i < dry.size(); ++i)
        out[i] = static_cast<float>(dry[i] * (1.0 - kWet) + wet[i] * kWet);
    return out;
}

} // namespace

std::vector<float> render(const Piece& piece) {
    const double secondsPerBeat = 60.0 / piece.tempo;
    double end = 0.0;
    // Notes are not sorted by time, so the end is searched over all of them.
    for (const Note& n : piece.notes)
        end = std::max(end, (n.beat + n.length) * secondsPerBeat);
    std::vector<float> dry(static_cast<size_t>((end + kTail) * kSampleRate), 0.0f);

    uint32_t seed = static_cast<uint32_t>(piece.number);
    for (const Note& n : piece.notes) {
        Noise noise(++seed);
        const double held = n.length * secondsPerBeat;
        const double f = frequency(n.pitch);
        const size_t first = static_cast<size_t>(n.beat * secondsPerBeat * kSampleRate);
        const size_t count = static_cast<size_t>((held + ringOf(n.voice)) * kSampleRate);
        // The buffer's end also limits a note: a bell rings for 1.4 s, longer than the 1.1 s tail.
        for (size_t i = 0; i < count && first + i < dry.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            dry[first + i] += static_cast<float>(n.level * sample(n, t, held, f, noise));
        }
    }

    std::vector<float> out = addRoom(dry);
    const size_t fade = static_cast<size_t>(kFadeOut * kSampleRate);
    // Runs backwards from the last sample, which becomes exactly 0.
    for (size_t i = 0; i < fade && i < out.size(); ++i)
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    // A piece without notes is silent, and dividing by its peak would fail.
    if (peak > 0.0f) {
        const float gain = 0.891f / peak; // -1 dBFS
        for (float& s : out)
            s *= gain;
    }
    return out;
}

} // namespace mv::music

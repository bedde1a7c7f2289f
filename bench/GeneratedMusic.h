#pragma once

// Music to hear generated meetings under, made at run time: pieces of several kinds (sustained chords, short
// pitched notes, plucked and struck notes, drums, bass lines, sung vowels), each at a tempo, in a key and on a
// chord progression drawn from its seed. The kinds fall into two sides as the voices do: the engine's constants
// are chosen under the calibration kinds, and the held-out kinds show how it does under music it was never tuned
// on. Nothing of it is stored: the same seed makes the same piece.

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace generated_music {

enum class MusicKind {
    // The first music the engine was measured under: organ chords, a sparse plucked melody, a bass, a kick drum
    // on the beat and a hi-hat between, always at 120 beats a minute in one key.
    Band,
    // Calibration kinds.
    OrganChords,      // sustained chords on an organ over a soft bass
    PluckedArpeggios, // a plucked string running up and down the chords
    Drums,            // drums alone
    Choir,            // three sung voices holding the chords on long vowels
    // Held-out kinds.
    LeadMelody,  // a melody and arpeggios of short pitched notes on a bright synthesiser, over a soft pad
    StruckNotes, // a piano's struck chords and a mallet's melody
    BassLine,    // a walking bass with drums
    SungMelody,  // one sung voice, vowel after vowel, over a soft pad
};

struct MusicKindInfo {
    MusicKind kind;
    const char *name;
    bool heldOut;
};

inline const std::vector<MusicKindInfo> &musicKinds()
{
    static const std::vector<MusicKindInfo> kinds{
        {MusicKind::OrganChords, "organ chords", false},     {MusicKind::PluckedArpeggios, "plucked arpeggios", false},
        {MusicKind::Drums, "drums alone", false},            {MusicKind::Choir, "choir", false},
        {MusicKind::LeadMelody, "lead melody", true},        {MusicKind::StruckNotes, "struck notes", true},
        {MusicKind::BassLine, "bass line and drums", true},  {MusicKind::SungMelody, "sung melody", true},
    };
    return kinds;
}

// What is known of `kind`; the first music counts as a calibration kind.
inline MusicKindInfo kindInfo(MusicKind kind)
{
    const std::vector<MusicKindInfo> &kinds = musicKinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const MusicKindInfo &info) { return info.kind == kind; });
    return found == kinds.end() ? MusicKindInfo{kind, "band", false} : *found;
}

// One partial of a tone: its frequency as a multiple of the note's, its gain, and how fast it dies away (per
// second).
struct Partial {
    double ratio;
    double gain;
    double decay = 0;
};

// The vowels a sung voice holds: its first three formants and their bandwidths, in hertz.
struct Vowel {
    std::array<double, 3> formants;
    std::array<double, 3> bandwidths;
};

inline const std::array<Vowel, 5> &vowels()
{
    static const std::array<Vowel, 5> table{{
        {{800, 1200, 2500}, {80, 90, 120}},  // a
        {{450, 1900, 2600}, {70, 100, 120}}, // e
        {{300, 2300, 3000}, {60, 100, 150}}, // i
        {{450, 800, 2600}, {70, 80, 120}},   // o
        {{325, 700, 2500}, {60, 80, 120}},   // u
    }};
    return table;
}

// A buffer that notes and drum strokes are added into, at `rate` samples a second.
class Synthesiser {
public:
    Synthesiser(double seconds, int rate, quint32 seed)
        : m_rate(rate)
        , m_samples(static_cast<size_t>(seconds * rate), 0.0f)
        , m_random(seed)
    {
    }

    std::vector<float> &samples() { return m_samples; }
    std::mt19937 &random() { return m_random; }
    double seconds() const { return double(m_samples.size()) / m_rate; }

    // A tone of `partials` at `hz`, rising over `attack` seconds and falling over the last `release` ones; a
    // vibrato of `vibratoSemitones` at `vibratoHz` sets in after a fifth of a second, as a singer's does.
    void tone(double start, double duration, double hz, double amplitude, const std::vector<Partial> &partials,
              double attack, double release, double vibratoSemitones = 0, double vibratoHz = 0)
    {
        const auto first = static_cast<size_t>(std::max(0.0, start) * m_rate);
        const auto count = static_cast<size_t>(duration * m_rate);
        // Without a vibrato the phase is taken straight from the time, so that a steady tone is exactly periodic.
        const bool vibrating = vibratoSemitones > 0;
        const double vibratoPhase =
            vibrating ? std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(m_random) : 0.0;
        std::vector<double> phases(partials.size(), 0.0);
        for (size_t index = 0; index < count && first + index < m_samples.size(); ++index) {
            const double t = double(index) / m_rate;
            const double envelope = std::min(1.0, t / attack) * std::clamp((duration - t) / release, 0.0, 1.0);
            const double vibrato = vibrating ? vibratoSemitones * std::min(1.0, t / 0.2)
                    * std::sin(2 * std::numbers::pi * vibratoHz * t + vibratoPhase)
                                             : 0.0;
            const double frequency = hz * std::pow(2.0, vibrato / 12);
            double value = 0;
            for (size_t partial = 0; partial < partials.size(); ++partial) {
                const double partialHz = frequency * partials[partial].ratio;
                if (partialHz >= 0.45 * m_rate)
                    continue;
                phases[partial] += 2 * std::numbers::pi * partialHz / m_rate;
                const double phase = vibrating ? phases[partial] : 2 * std::numbers::pi * partialHz * t;
                value += partials[partial].gain * std::exp(-partials[partial].decay * t) * std::sin(phase);
            }
            m_samples[first + index] += static_cast<float>(amplitude * envelope * value);
        }
    }

    // A plucked string: a burst of noise circulating in a delay line one period long, softened a little on every
    // round, so that its high partials die first.
    void pluck(double start, double duration, double hz, double amplitude, double damping = 0.996)
    {
        const auto first = static_cast<size_t>(std::max(0.0, start) * m_rate);
        const auto count = static_cast<size_t>(duration * m_rate);
        const auto period = std::max<size_t>(2, static_cast<size_t>(std::lround(m_rate / hz)));
        std::uniform_real_distribution<double> burst(-1, 1);
        std::vector<double> line(period);
        for (double &value : line)
            value = burst(m_random);
        for (size_t index = 0; index < count && first + index < m_samples.size(); ++index) {
            const size_t at = index % period;
            const double value = line[at];
            line[at] = damping * 0.5 * (value + line[(at + 1) % period]);
            const double release = std::clamp((double(count - index) / m_rate) / 0.03, 0.0, 1.0);
            m_samples[first + index] += static_cast<float>(amplitude * release * value);
        }
    }

    // A sung vowel: a voice's harmonics, falling off with frequency, shaped by the vowel's formants.
    void sing(double start, double duration, double hz, double amplitude, const Vowel &vowel, double vibratoHz)
    {
        std::vector<Partial> partials;
        for (int harmonic = 1; harmonic * hz < 5000; ++harmonic) {
            const double frequency = harmonic * hz;
            double gain = 0;
            for (size_t formant = 0; formant < vowel.formants.size(); ++formant) {
                const double offset = (frequency - vowel.formants[formant]) / (0.5 * vowel.bandwidths[formant]);
                gain += std::pow(0.5, double(formant)) / (1 + offset * offset);
            }
            partials.push_back({double(harmonic), (0.05 + gain) / std::pow(harmonic, 0.7)});
        }
        tone(start, duration, hz, amplitude, partials, 0.06, 0.08, 0.4, vibratoHz);
    }

    void kick(double start, double amplitude)
    {
        strike(start, 0.3, [&](double t, double) {
            return amplitude * std::exp(-18 * t) * std::sin(2 * std::numbers::pi * (45 * t + 90 / 25.0 * (1 - std::exp(-25 * t))));
        });
    }

    void snare(double start, double amplitude)
    {
        strike(start, 0.2, [&](double t, double noise) {
            return amplitude * (0.6 * std::exp(-25 * t) * noise + 0.4 * std::exp(-30 * t) * std::sin(2 * std::numbers::pi * 185 * t));
        });
    }

    // A hi-hat: bright noise, the difference of successive samples keeping only its high half.
    void hat(double start, double amplitude, double length)
    {
        double previous = 0;
        strike(start, length, [&](double t, double noise) {
            const double bright = noise - previous;
            previous = noise;
            return amplitude * std::exp(-t * 4 / length) * bright;
        });
    }

private:
    template<typename Shape>
    void strike(double start, double duration, Shape &&shape)
    {
        std::normal_distribution<double> noise(0, 1);
        const auto first = static_cast<size_t>(std::max(0.0, start) * m_rate);
        for (size_t index = 0; index < static_cast<size_t>(duration * m_rate) && first + index < m_samples.size(); ++index)
            m_samples[first + index] += static_cast<float>(shape(double(index) / m_rate, noise(m_random)));
    }

    int m_rate;
    std::vector<float> m_samples;
    std::mt19937 m_random;
};

inline double noteHz(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A tempo, a key, a mode and a progression of four chords, one a bar.
class Harmony {
public:
    explicit Harmony(std::mt19937 &random)
    {
        auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
        m_beat = 60 / uniform(72, 150);
        m_key = std::uniform_int_distribution<int>(-6, 5)(random);
        m_minor = random() % 2 == 0;
        static const std::array<std::array<int, 4>, 5> progressions{
            {{0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 4, 0}, {0, 2, 3, 4}}};
        m_progression = progressions[random() % progressions.size()];
    }

    double beat() const { return m_beat; }
    double bar() const { return 4 * m_beat; }

    // The semitones from A4 of scale degree `degree` (0 the tonic, 7 an octave up) in octave `octave` (4 holds A4).
    int semitones(int degree, int octave) const
    {
        static const std::array<int, 7> major{0, 2, 4, 5, 7, 9, 11};
        static const std::array<int, 7> minor{0, 2, 3, 5, 7, 8, 10};
        const std::array<int, 7> &scale = m_minor ? minor : major;
        const int octaves = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        return m_key + scale[static_cast<size_t>(degree - 7 * octaves)] + 12 * (octave - 4 + octaves);
    }

    // The scale degree of the root of bar `bar`'s chord; its chord tones are root, root + 2 and root + 4.
    int root(int bar) const { return m_progression[static_cast<size_t>(bar) % m_progression.size()]; }

private:
    double m_beat = 0.5;
    int m_key = 0;
    bool m_minor = false;
    std::array<int, 4> m_progression{};
};

inline std::vector<Partial> organ()
{
    return {{1, 1}, {2, 0.5}, {3, 0.35}, {4, 0.25}, {6, 0.15}, {8, 0.1}};
}

// A bowed or blown pad, softer and darker than the organ.
inline std::vector<Partial> pad()
{
    return {{1, 1}, {2, 0.3}, {3, 0.12}};
}

// A bright synthesiser: every harmonic of a sawtooth.
inline std::vector<Partial> sawtooth(double decay)
{
    std::vector<Partial> partials;
    for (int harmonic = 1; harmonic <= 16; ++harmonic)
        partials.push_back({double(harmonic), 1.0 / harmonic, decay * (1 + 0.1 * harmonic)});
    return partials;
}

// A struck piano string: slightly stretched partials, the higher ones dying faster.
inline std::vector<Partial> piano()
{
    std::vector<Partial> partials;
    for (int harmonic = 1; harmonic <= 10; ++harmonic)
        partials.push_back({harmonic * std::sqrt(1 + 0.0004 * harmonic * harmonic), 1.0 / std::pow(harmonic, 0.8),
                            1.2 + 0.9 * harmonic});
    return partials;
}

// A struck wooden bar: the modes of a free bar, far from harmonic.
inline std::vector<Partial> mallet()
{
    return {{1, 1, 5}, {3.93, 0.35, 12}, {9.2, 0.12, 25}};
}

inline std::vector<Partial> bass()
{
    std::vector<Partial> partials;
    for (int harmonic = 1; harmonic <= 8; ++harmonic)
        partials.push_back({double(harmonic), 1.0 / std::pow(harmonic, 1.5), 2.0 + 0.5 * harmonic});
    return partials;
}

// Kick, snare and hi-hat in a pattern that changes a little from bar to bar, with a fill every fourth bar.
inline void drumKit(Synthesiser &synth, const Harmony &harmony, double level)
{
    std::mt19937 &random = synth.random();
    const double beat = harmony.beat();
    for (int bar = 0; bar * harmony.bar() < synth.seconds(); ++bar) {
        const double start = bar * harmony.bar();
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double at = start + eighth * beat / 2;
            const bool fill = bar % 4 == 3 && eighth >= 4;
            if (eighth == 0 || eighth == 4 || (random() % 5 == 0 && eighth % 2 == 1))
                synth.kick(at, 0.6 * level);
            if (eighth == 2 || eighth == 6 || (fill && random() % 2 == 0))
                synth.snare(at, 0.35 * level);
            synth.hat(at, (eighth % 2 == 0 ? 0.12 : 0.07) * level, random() % 7 == 0 ? 0.3 : 0.06);
        }
    }
}

// A melody over the chords: a walk over the scale that lands on a chord tone on each beat.
inline int nextMelodyDegree(int degree, int root, bool onBeat, std::mt19937 &random, int lowest, int highest)
{
    int next = degree + std::uniform_int_distribution<int>(-2, 2)(random);
    if (onBeat) {
        const int chordTone = root + 2 * std::uniform_int_distribution<int>(0, 2)(random);
        next = chordTone + 7 * static_cast<int>(std::lround((degree - chordTone) / 7.0));
    }
    return std::clamp(next, lowest, highest);
}

// A loop of `seconds` of music of `kind`, at `rate` samples a second.
inline std::vector<float> makePiece(MusicKind kind, double seconds, int rate, quint32 seed)
{
    Synthesiser synth(seconds, rate, seed);
    std::mt19937 &random = synth.random();
    if (kind == MusicKind::Band) {
        // As it was first made, note for note: the measurements under it stay comparable.
        const double beat = 0.5;
        auto addNote = [&](double start, double duration, double hz, double amplitude, int harmonics, double decay) {
            std::vector<Partial> partials;
            for (int harmonic = 1; harmonic <= harmonics; ++harmonic)
                partials.push_back({double(harmonic), 1.0 / harmonic, decay});
            synth.tone(start, duration, hz, amplitude, partials, 0.02, 0.05);
        };
        const std::array<std::array<int, 3>, 4> chords{{{-9, -5, -2}, {-2, 2, 5}, {0, 3, 7}, {-4, 0, 3}}};
        const std::array<int, 7> scale{-9, -7, -5, -4, -2, 0, 2};
        std::normal_distribution<double> noise(0, 1);
        std::vector<float> &music = synth.samples();
        for (double bar = 0; bar < seconds; bar += 4 * beat) {
            const auto &chord = chords[static_cast<size_t>(bar / (4 * beat)) % chords.size()];
            for (int note : chord)
                addNote(bar, 4 * beat, noteHz(note - 12), 0.15, 6, 0.3);
            addNote(bar, 2 * beat, noteHz(chord[0] - 24), 0.3, 3, 1.0);
            addNote(bar + 2 * beat, 2 * beat, noteHz(chord[0] - 24), 0.3, 3, 1.0);
            for (int eighth = 0; eighth < 8; ++eighth) {
                if (random() % 4 != 0)
                    addNote(bar + eighth * beat / 2, beat / 2, noteHz(scale[random() % scale.size()] + 12), 0.2, 4, 6.0);
            }
            for (int count = 0; count < 4; ++count) {
                const auto kick = static_cast<size_t>((bar + count * beat) * rate);
                const auto hat = static_cast<size_t>((bar + (count + 0.5) * beat) * rate);
                for (size_t index = 0; index < static_cast<size_t>(0.15 * rate); ++index) {
                    const double t = double(index) / rate;
                    if (kick + index < music.size())
                        music[kick + index] += static_cast<float>(
                            0.5 * std::exp(-25 * t) * std::sin(2 * std::numbers::pi * (50 + 80 * std::exp(-30 * t)) * t));
                    if (hat + index < music.size())
                        music[hat + index] += static_cast<float>(0.05 * std::exp(-60 * t) * noise(random));
                }
            }
        }
        return std::move(synth.samples());
    }

    const Harmony harmony(random);
    const double beat = harmony.beat();
    auto eachBar = [&](auto &&play) {
        for (int bar = 0; bar * harmony.bar() < seconds; ++bar)
            play(bar, bar * harmony.bar(), harmony.root(bar));
    };
    auto chordPad = [&](const std::vector<Partial> &partials, double amplitude, int octave) {
        eachBar([&](int, double start, int root) {
            for (int tone = 0; tone < 3; ++tone)
                synth.tone(start, harmony.bar(), noteHz(harmony.semitones(root + 2 * tone, octave)), amplitude, partials,
                           0.08, 0.1);
        });
    };
    switch (kind) {
    case MusicKind::Band:
        break;
    case MusicKind::OrganChords:
        chordPad(organ(), 0.15, 3);
        eachBar([&](int, double start, int root) {
            for (int half = 0; half < 2; ++half)
                synth.tone(start + half * 2 * beat, 2 * beat, noteHz(harmony.semitones(root, 2)), 0.25, bass(), 0.02, 0.1);
        });
        break;
    case MusicKind::PluckedArpeggios: {
        chordPad(pad(), 0.04, 3);
        // Up and down two octaves of the chord, an eighth note each (a sixteenth at a slow tempo).
        const int perBeat = beat > 0.6 ? 4 : 2;
        eachBar([&](int, double start, int root) {
            for (int step = 0; step < 4 * perBeat; ++step) {
                const int position = step % 10 < 6 ? step % 10 : 10 - step % 10;
                const int degree = root + 2 * position;
                synth.pluck(start + step * beat / perBeat, 1.2, noteHz(harmony.semitones(degree, 4)), 0.3);
            }
            synth.pluck(start, 2 * beat, noteHz(harmony.semitones(root, 2)), 0.35, 0.998);
            synth.pluck(start + 2 * beat, 2 * beat, noteHz(harmony.semitones(root, 2)), 0.35, 0.998);
        });
        break;
    }
    case MusicKind::Drums:
        drumKit(synth, harmony, 1.0);
        break;
    case MusicKind::Choir:
        // Three voices each holding a chord tone for two beats, on "oo" and "ah" in turn.
        eachBar([&](int bar, double start, int root) {
            for (int half = 0; half < 2; ++half) {
                const Vowel &vowel = vowels()[bar % 2 == 0 ? 4 : 0];
                for (int voice = 0; voice < 3; ++voice) {
                    const int degree = root + 2 * ((voice + half) % 3);
                    synth.sing(start + half * 2 * beat, 2 * beat + 0.05, noteHz(harmony.semitones(degree, 4 - (voice == 0))),
                               0.12, vowel, 5.0 + 0.5 * voice);
                }
            }
        });
        break;
    case MusicKind::LeadMelody: {
        chordPad(pad(), 0.05, 3);
        // Arpeggios of sixteenths on the chord and a melody of eighths and sixteenths above it, notes from about
        // 260 to 1300 Hz held at a steady pitch.
        int degree = 7;
        eachBar([&](int, double start, int root) {
            for (int step = 0; step < 16; ++step) {
                const int degreeOfStep = root + 2 * (step % 4) + 7 * ((step / 4) % 2);
                synth.tone(start + step * beat / 4, beat / 4, noteHz(harmony.semitones(degreeOfStep, 4)), 0.07,
                           sawtooth(6), 0.005, 0.02);
            }
            for (double at = 0; at < harmony.bar() - 1e-9;) {
                const double length = random() % 3 == 0 ? beat / 4 : beat / 2;
                const bool onBeat = std::fmod(at, beat) < 1e-9;
                degree = nextMelodyDegree(degree, root, onBeat, random, 0, 14);
                if (random() % 8 != 0)
                    synth.tone(start + at, length, noteHz(harmony.semitones(degree, 5)), 0.16, sawtooth(1.5), 0.01, 0.03);
                at += length;
            }
        });
        break;
    }
    case MusicKind::StruckNotes: {
        int degree = 4;
        eachBar([&](int, double start, int root) {
            for (int half = 0; half < 2; ++half) {
                for (int tone = 0; tone < 3; ++tone)
                    synth.tone(start + half * 2 * beat, 2 * beat, noteHz(harmony.semitones(root + 2 * tone, 3)), 0.12,
                               piano(), 0.004, 0.1);
                synth.tone(start + half * 2 * beat, 2 * beat, noteHz(harmony.semitones(root, 2)), 0.15, piano(), 0.004, 0.1);
            }
            for (int eighth = 0; eighth < 8; ++eighth) {
                degree = nextMelodyDegree(degree, root, eighth % 2 == 0, random, 0, 12);
                if (random() % 5 != 0)
                    synth.tone(start + eighth * beat / 2, beat, noteHz(harmony.semitones(degree, 5)), 0.3, mallet(), 0.002,
                               0.05);
            }
        });
        break;
    }
    case MusicKind::BassLine: {
        drumKit(synth, harmony, 0.6);
        int degree = 0;
        eachBar([&](int, double start, int root) {
            for (int step = 0; step < 8; ++step) {
                // Quarter notes walking from chord tone to chord tone, an eighth pair now and then.
                if (step % 2 == 1 && random() % 3 != 0)
                    continue;
                const double length = step % 2 == 0 && random() % 3 != 0 ? beat : beat / 2;
                degree = nextMelodyDegree(degree, root, step % 4 == 0, random, -3, 9);
                synth.tone(start + step * beat / 2, length, noteHz(harmony.semitones(degree, 2)), 0.5, bass(), 0.01, 0.03);
            }
        });
        break;
    }
    case MusicKind::SungMelody: {
        chordPad(pad(), 0.04, 3);
        // Notes of one to four eighths, one into the next, each on a vowel of its own, from about 200 to 700 Hz.
        int degree = 2;
        eachBar([&](int, double start, int root) {
            for (double at = 0; at < harmony.bar() - 1e-9;) {
                const double length = std::min(harmony.bar() - at, beat / 2 * double(1 + random() % 4));
                degree = nextMelodyDegree(degree, root, std::fmod(at, beat) < 1e-9, random, -2, 10);
                synth.sing(start + at, length + 0.04, noteHz(harmony.semitones(degree, 4)), 0.2,
                           vowels()[random() % vowels().size()], 5.5);
                at += length;
            }
        });
        break;
    }
    }
    return std::move(synth.samples());
}

} // namespace generated_music

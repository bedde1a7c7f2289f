#include "diarization/MelCepstrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float preEmphasis = 0.97f;
// Keeps the logarithm finite in digital silence; far below any frame that counts as speech.
constexpr float energyFloor = 1e-10f;
constexpr float bandRangeFloor = 1e-6f; // 60 dB

} // namespace

MelCepstrum::MelCepstrum(const DiarizationParameters &parameters)
    : m_frameLength(parameters.frameLength)
    , m_count(parameters.cepstrumCount())
    , m_spectrum(parameters.fftSize)
    , m_frame(static_cast<size_t>(parameters.fftSize), 0.0f)
    , m_power(static_cast<size_t>(parameters.spectrumSize()))
    , m_logEnergies(static_cast<size_t>(parameters.melBandCount))
{
    for (int index = 0; index < m_frameLength; ++index)
        m_window.push_back(float(0.54 - 0.46 * std::cos(2 * std::numbers::pi * index / (m_frameLength - 1))));

    // The bank is mostly zeros: each band keeps only its run of non-zero weights.
    const int bins = parameters.spectrumSize();
    for (int band = 0; band < parameters.melBandCount; ++band) {
        const float *row = parameters.melFilterBank.data() + static_cast<size_t>(band) * bins;
        int first = 0;
        while (first < bins && row[first] == 0.0f)
            ++first;
        int last = bins - 1;
        while (last > first && row[last] == 0.0f)
            --last;
        Band kept{first, {}};
        if (first < bins)
            kept.weights.assign(row + first, row + last + 1);
        m_bands.push_back(std::move(kept));
    }

    // Orthonormal DCT-II rows for the kept coefficients.
    const int bands = parameters.melBandCount;
    for (int coefficient = parameters.firstCepstrum; coefficient <= parameters.lastCepstrum; ++coefficient) {
        for (int band = 0; band < bands; ++band)
            m_cosines.push_back(float(std::sqrt(2.0 / bands)
                                      * std::cos(std::numbers::pi * coefficient * (band + 0.5) / bands)));
    }
}

void MelCepstrum::compute(const float *frame, float previous, float *coefficients)
{
    double mean = 0;
    for (int index = 0; index < m_frameLength; ++index)
        mean += frame[index];
    const auto offset = static_cast<float>(mean / m_frameLength);

    float before = previous - offset;
    for (int index = 0; index < m_frameLength; ++index) {
        const float sample = frame[index] - offset;
        m_frame[static_cast<size_t>(index)] = (sample - preEmphasis * before) * m_window[static_cast<size_t>(index)];
        before = sample;
    }
    m_spectrum.compute(m_frame.data(), m_power.data());

    float loudest = 0;
    for (size_t band = 0; band < m_bands.size(); ++band) {
        const Band &weights = m_bands[band];
        float energy = 0;
        const float *power = m_power.data() + weights.firstBin;
        for (size_t index = 0; index < weights.weights.size(); ++index)
            energy += weights.weights[index] * power[index];
        m_logEnergies[band] = energy;
        loudest = std::max(loudest, energy);
    }
    // Bands far below the frame's loudest hold no voice, only what a telephone line, a codec or a resampler
    // left there, which changes from file to file and would outweigh the voice: they all count as that floor.
    const float floor = loudest * bandRangeFloor + energyFloor;
    for (float &energy : m_logEnergies)
        energy = std::log(energy + floor);

    const size_t bands = m_logEnergies.size();
    for (int coefficient = 0; coefficient < m_count; ++coefficient) {
        const float *row = m_cosines.data() + static_cast<size_t>(coefficient) * bands;
        float sum = 0;
        for (size_t band = 0; band < bands; ++band)
            sum += row[band] * m_logEnergies[band];
        coefficients[coefficient] = sum;
    }
}

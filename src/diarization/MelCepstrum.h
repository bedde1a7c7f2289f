#pragma once

#include "diarization/DiarizationParameters.h"
#include "diarization/PowerSpectrum.h"

#include <vector>

// Mel-frequency cepstral coefficients of one analysis frame: the shape of the voice's spectral envelope,
// which tells speakers apart, with the loudness (c0) left out.
class MelCepstrum {
public:
    explicit MelCepstrum(const DiarizationParameters &parameters);

    int coefficientCount() const { return m_count; }

    // `frame` points at frameLength samples; `previous` is the sample before them (0 at the start), for
    // the pre-emphasis. Writes coefficientCount() values.
    void compute(const float *frame, float previous, float *coefficients);

private:
    struct Band {
        int firstBin = 0;
        std::vector<float> weights;
    };

    int m_frameLength;
    int m_count;
    PowerSpectrum m_spectrum;
    std::vector<float> m_window;
    std::vector<Band> m_bands;
    std::vector<float> m_cosines; // m_count rows of one value per band
    std::vector<float> m_frame;
    std::vector<float> m_power;
    std::vector<float> m_logEnergies;
};

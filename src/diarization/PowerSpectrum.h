#pragma once

#include <complex>
#include <vector>

// The power spectrum of real frames of one fixed, power-of-two size: a complex transform of half the size
// over the even and odd samples, untangled into the real frame's spectrum, which halves the work.
class PowerSpectrum {
public:
    explicit PowerSpectrum(int size);

    int size() const { return m_size; }

    // `frame` holds size() samples; `power` receives size() / 2 + 1 values |X[k]|².
    void compute(const float *frame, float *power);

private:
    int m_size;
    std::vector<int> m_bitReversed;                // of the half-size transform
    std::vector<std::complex<float>> m_twiddles;   // e^(-2πik/(size/2)), k < size/4
    std::vector<std::complex<float>> m_untangling; // e^(-2πik/size), k <= size/2
    std::vector<std::complex<float>> m_work;
};

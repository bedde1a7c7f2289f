/*
 * Computes a real frame's power spectrum by packing even samples as real parts and odd samples as
 * imaginary parts of a half-size complex signal. The constructor fixes the bit-reversed order and
 * both tables of rotation factors. Each compute call then loads its frame in that order, runs the
 * in-place butterflies and separates the two interleaved spectra. The working buffer belongs to
 * the object, so calls on one instance must not overlap.
 */
#include "diarization/PowerSpectrum.h"

#include <cmath>
#include <numbers>

PowerSpectrum::PowerSpectrum(int size)
    : m_size(size)
{
    const int half = size / 2;
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    // For size 16, half is 8 and bits is 3, so index 1 (001) maps to 4 (100) and 3 (011) to 6
    // (110).
    m_bitReversed.resize(static_cast<size_t>(half));
    for (int index = 0; index < half; ++index) {
        int reversed = 0;
        for (int bit = 0; bit < bits; ++bit)
            reversed |= ((index >> bit) & 1) << (bits - 1 - bit);
        m_bitReversed[static_cast<size_t>(index)] = reversed;
    }
    for (int k = 0; k < std::max(half / 2, 1); ++k)
        m_twiddles.push_back(std::polar(1.0f, float(-2 * std::numbers::pi * k / half)));
    for (int k = 0; k <= half; ++k)
        m_untangling.push_back(std::polar(1.0f, float(-2 * std::numbers::pi * k / size)));
    m_work.resize(static_cast<size_t>(half));
}

void PowerSpectrum::compute(const float *frame, float *power)
{
    const int half = m_size / 2;
    std::complex<float> *z = m_work.data();
    for (int index = 0; index < half; ++index)
        z[m_bitReversed[static_cast<size_t>(index)]] = {frame[2 * index], frame[2 * index + 1]};

    for (int span = 1; span < half; span *= 2) {
        // The one table serves every pass: with half 8 and span 2 the stride is 2, so the offsets
        // use entries 0 and 2, which are 1 and -i.
        const int stride = half / (2 * span);
        for (int start = 0; start < half; start += 2 * span) {
            for (int offset = 0; offset < span; ++offset) {
                const std::complex<float> twiddle = m_twiddles[static_cast<size_t>(offset * stride)];
                std::complex<float> &a = z[start + offset];
                std::complex<float> &b = z[start + offset + span];
                // Written out: std::complex multiplication checks for infinities and is several times slower.
                const std::complex<float> product{b.real() * twiddle.real() - b.imag() * twiddle.imag(),
                                                  b.real() * twiddle.imag() + b.imag() * twiddle.real()};
                b = a - product;
                a += product;
            }
        }
    }

    // X[k] = (Z[k] + conj Z[half-k]) / 2 - i/2 · W^k · (Z[k] - conj Z[half-k]).
    for (int k = 0; k <= half; ++k) {
        // The half-size spectrum repeats after half bins, so k = 0 and k = half both read z[0];
        // only the untangling factor, 1 or -1, tells them apart.
        const std::complex<float> zk = z[k % half];
        const std::complex<float> zm = std::conj(z[(half - k) % half]);
        const std::complex<float> even = 0.5f * (zk + zm);
        const std::complex<float> oddRaw = 0.5f * (zk - zm);
        const std::complex<float> w = m_untangling[static_cast<size_t>(k)];
        const std::complex<float> odd{oddRaw.real() * w.real() - oddRaw.imag() * w.imag(),
                                      oddRaw.real() * w.imag() + oddRaw.imag() * w.real()};
        // -i · odd
        const float real = even.real() + odd.imag();
        const float imag = even.imag() - odd.real();
        power[k] = real * real + imag * imag;
    }
}

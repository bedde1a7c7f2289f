#include "diarization/GaussianStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// The frames are standardised to unit variance over the file: a hundredth of that is far below any
// speaker's own spread, yet keeps a covariance estimated from a handful of frames invertible.
constexpr double varianceFloor = 0.01;

size_t triangleSize(int dimension)
{
    return static_cast<size_t>(dimension) * static_cast<size_t>(dimension + 1) / 2;
}

} // namespace

GaussianStatistics::GaussianStatistics(int dimension)
    : m_dimension(dimension)
    , m_sums(static_cast<size_t>(dimension), 0.0)
    , m_products(triangleSize(dimension), 0.0)
{
}

void GaussianStatistics::add(const float *frame)
{
    m_count += 1;
    double *product = m_products.data();
    for (int row = 0; row < m_dimension; ++row) {
        const double value = frame[row];
        m_sums[static_cast<size_t>(row)] += value;
        for (int column = 0; column <= row; ++column)
            *product++ += value * frame[column];
    }
}

void GaussianStatistics::add(const GaussianStatistics &other)
{
    m_count += other.m_count;
    for (size_t index = 0; index < m_sums.size(); ++index)
        m_sums[index] += other.m_sums[index];
    for (size_t index = 0; index < m_products.size(); ++index)
        m_products[index] += other.m_products[index];
}

std::vector<double> GaussianStatistics::choleskyFactor(double &logDeterminant) const
{
    // The covariance's lower triangle, factorised in place: log det = 2 Σ log L_jj.
    std::vector<double> lower(m_products.size());
    logDeterminant = 0;
    if (m_count <= 0)
        return lower;
    const size_t d = static_cast<size_t>(m_dimension);
    auto at = [&](size_t row, size_t column) -> double & { return lower[row * (row + 1) / 2 + column]; };
    for (size_t row = 0; row < d; ++row) {
        const double meanRow = m_sums[row] / m_count;
        for (size_t column = 0; column <= row; ++column)
            at(row, column) = m_products[row * (row + 1) / 2 + column] / m_count - meanRow * (m_sums[column] / m_count);
        at(row, row) += varianceFloor;
    }
    for (size_t column = 0; column < d; ++column) {
        double pivot = at(column, column);
        for (size_t k = 0; k < column; ++k)
            pivot -= at(column, k) * at(column, k);
        // Rounding can only take a floored variance this low when the floor is all that is left of it.
        pivot = std::max(pivot, varianceFloor * 1e-6);
        const double root = std::sqrt(pivot);
        at(column, column) = root;
        logDeterminant += 2 * std::log(root);
        for (size_t row = column + 1; row < d; ++row) {
            double value = at(row, column);
            for (size_t k = 0; k < column; ++k)
                value -= at(row, k) * at(column, k);
            at(row, column) = value / root;
        }
    }
    return lower;
}

double GaussianStatistics::logCovarianceDeterminant() const
{
    double logDeterminant = 0;
    choleskyFactor(logDeterminant);
    return logDeterminant;
}

GaussianStatistics GaussianStatistics::weighedAs(double count) const
{
    GaussianStatistics weighed = *this;
    const double scale = m_count > 0 ? count / m_count : 0;
    weighed.m_count = count;
    for (double &sum : weighed.m_sums)
        sum *= scale;
    for (double &product : weighed.m_products)
        product *= scale;
    return weighed;
}

double GaussianStatistics::separationEvidence(const GaussianStatistics &a, double logDeterminantA,
                                              const GaussianStatistics &b, double logDeterminantB, double penaltyWeight,
                                              double largestCount)
{
    // Each set counts for at most half the largest count, whatever the other's size: a voice heard for an hour
    // beside one heard for ten minutes is weighed against it as one heard for as long, so that a long
    // recording's largest speaker does not swallow the others for outweighing them.
    const double countA = std::min(a.m_count, 0.5 * largestCount);
    const double countB = std::min(b.m_count, 0.5 * largestCount);
    GaussianStatistics both = a.weighedAs(countA);
    both.add(b.weighedAs(countB));
    const double d = a.m_dimension;
    const double gain = 0.5 * (both.m_count * both.logCovarianceDeterminant() - countA * logDeterminantA - countB * logDeterminantB);
    const double parameters = d + 0.5 * d * (d + 1);
    return gain - penaltyWeight * 0.5 * parameters * std::log(both.m_count);
}

GaussianModel::GaussianModel(const GaussianStatistics &fitted)
    : m_dimension(static_cast<size_t>(fitted.m_dimension))
    , m_mean(m_dimension, 0.0)
    , m_whitening(fitted.m_products.size(), 0.0)
{
    const size_t d = m_dimension;
    const std::vector<double> lower = fitted.choleskyFactor(m_logDeterminant);
    if (fitted.m_count <= 0)
        return;
    for (size_t index = 0; index < d; ++index)
        m_mean[index] = fitted.m_sums[index] / fitted.m_count;
    // L⁻¹ column by column by forward substitution; (x - μ)ᵀ Σ⁻¹ (x - μ) is then |L⁻¹ (x - μ)|².
    auto at = [](size_t row, size_t column) { return row * (row + 1) / 2 + column; };
    for (size_t column = 0; column < d; ++column) {
        for (size_t row = column; row < d; ++row) {
            double value = row == column ? 1.0 : 0.0;
            for (size_t k = column; k < row; ++k)
                value -= lower[at(row, k)] * m_whitening[at(k, column)];
            m_whitening[at(row, column)] = value / lower[at(row, row)];
        }
    }
}

double GaussianModel::logLikelihood(const float *frame) const
{
    const size_t d = m_dimension;
    double centred[largestDimension];
    for (size_t index = 0; index < d; ++index)
        centred[index] = frame[index] - m_mean[index];
    double distance = 0;
    const double *row = m_whitening.data();
    for (size_t index = 0; index < d; ++index) {
        double value = 0;
        for (size_t column = 0; column <= index; ++column)
            value += *row++ * centred[column];
        distance += value * value;
    }
    return -0.5 * (m_logDeterminant + distance);
}

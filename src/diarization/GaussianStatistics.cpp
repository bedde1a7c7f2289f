#include "GaussianStatistics.h"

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

double GaussianStatistics::logCovarianceDeterminant() const
{
    if (m_count <= 0)
        return 0;
    // The covariance's lower triangle, factorised in place by Cholesky: log det = 2 Σ log L_jj.
    std::vector<double> lower(m_products.size());
    const size_t d = static_cast<size_t>(m_dimension);
    auto at = [&](size_t row, size_t column) -> double & { return lower[row * (row + 1) / 2 + column]; };
    for (size_t row = 0; row < d; ++row) {
        const double meanRow = m_sums[row] / m_count;
        for (size_t column = 0; column <= row; ++column)
            at(row, column) = m_products[row * (row + 1) / 2 + column] / m_count - meanRow * (m_sums[column] / m_count);
        at(row, row) += varianceFloor;
    }
    double logDeterminant = 0;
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
    return logDeterminant;
}

double GaussianStatistics::separationEvidence(const GaussianStatistics &a, double logDeterminantA,
                                              const GaussianStatistics &b, double logDeterminantB, double penaltyWeight)
{
    GaussianStatistics both = a;
    both.add(b);
    const double d = a.m_dimension;
    const double gain =
        0.5 * (both.m_count * both.logCovarianceDeterminant() - a.m_count * logDeterminantA - b.m_count * logDeterminantB);
    const double parameters = d + 0.5 * d * (d + 1);
    return gain - penaltyWeight * 0.5 * parameters * std::log(both.m_count);
}

#pragma once

#include <cstddef>
#include <vector>

// What a full-covariance Gaussian needs to know about a set of feature frames: their count, sum and sum of
// outer products. Sets of frames combine by adding their statistics, so a group of windows is described
// without keeping its frames.
class GaussianStatistics {
public:
    explicit GaussianStatistics(int dimension = 0);

    int dimension() const { return m_dimension; }
    double count() const { return m_count; }

    void add(const float *frame);
    void add(const GaussianStatistics &other);

    // The logarithm of the determinant of the frames' maximum-likelihood covariance, its diagonal raised by
    // a small floor so that a set of few or identical frames still has a finite one.
    double logCovarianceDeterminant() const;

    // The Bayesian information criterion's verdict on whether `a` and `b` come from two Gaussians rather
    // than one: the log-likelihood gained by modelling them apart, less `penaltyWeight` times the criterion's
    // penalty for the second Gaussian's parameters. Positive means two sources. `logDeterminantA` and
    // `logDeterminantB` are the sets' own logCovarianceDeterminant(), which callers keep. A set of more than
    // half `largestCount` frames is weighed as if it held that many, each set alone, so that the verdict on
    // two long-heard sets depends on how they differ, not on how long either was heard.
    static double separationEvidence(const GaussianStatistics &a, double logDeterminantA, const GaussianStatistics &b,
                                     double logDeterminantB, double penaltyWeight, double largestCount);

private:
    friend class GaussianModel;

    // The same frames' statistics as if there were `count` of them.
    GaussianStatistics weighedAs(double count) const;

    // The covariance's Cholesky factor (lower triangle, row by row) and its log determinant.
    std::vector<double> choleskyFactor(double &logDeterminant) const;

    int m_dimension;
    double m_count = 0;
    std::vector<double> m_sums;
    std::vector<double> m_products; // lower triangle, row by row
};

// A full-covariance Gaussian fitted to a set of frames, which scores single frames.
class GaussianModel {
public:
    static constexpr int largestDimension = 64;

    // `fitted` has at most largestDimension dimensions.
    explicit GaussianModel(const GaussianStatistics &fitted);

    // The log-likelihood of `frame` (dimension() values) under this Gaussian, its constant 2π part left out.
    double logLikelihood(const float *frame) const;

private:
    std::size_t m_dimension;
    std::vector<double> m_mean;
    std::vector<double> m_whitening; // the inverse of the covariance's Cholesky factor, lower triangle, row by row
    double m_logDeterminant = 0;
};

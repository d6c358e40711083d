// Cross-check against an independent implementation: Debian's reference
// LAPACK (dgbtrf_/dgbtrs_) on the same reference BLAS.
//
// For KL below 32 dgbtrf_ runs its unblocked code, which makes the same
// pivot choices (idamax_ over the same candidates) and the same products as
// the LINPACK algorithm, so for every matrix:
//   - IPVT equals IPIV;
//   - U is the same, bit for bit;
//   - each multiplier is exactly the negative of LAPACK's: LINPACK stores
//     entry * (-1/pivot), LAPACK entry * (1/pivot), and negation is exact
//     (a step with a zero pivot scales nothing in either);
//   - INFO: LAPACK reports the first zero pivot, LINPACK the last.
// The solves: A x = b makes the same operations as dgbtrs_ ('N') in the same
// order, so the results are identical; A' x = b forms dot products where
// dgbtrs_ subtracts one term at a time, so the two agree within a few ulps
// on well-conditioned systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/support/band_calls.hpp"
#include "tests/support/bits.hpp"

extern "C" {
void dgbtrf_(const int *m, const int *n, const int *kl, const int *ku, double *ab, const int *ldab, int *ipiv,
             int *info);
void dgbtrs_(const char *trans, const int *n, const int *kl, const int *ku, const int *nrhs, const double *ab,
             const int *ldab, const int *ipiv, double *b, const int *ldb, int *info, std::size_t trans_len);
}

using namespace varnex_test;

namespace {

enum class Kind { Random, Sparse, SmallIntegers, Dominant };

// A random band matrix of the given kind. Sparse and small-integer matrices
// bring exact zeros (skipped updates, zero pivots) and ties between candidates.
Band random_band(std::mt19937_64 &rng, int n, int ml, int mu, int extra_rows, Kind kind) {
  Band a(n, ml, mu, 2 * ml + mu + 1 + extra_rows, std::nan("1"));
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::uniform_int_distribution<int> small(-3, 3), coin(0, 3);
  for (int j = 1; j <= n; ++j) {
    for (int i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i) {
      double v = 0;
      switch (kind) {
        case Kind::Random: v = uniform(rng); break;
        case Kind::Sparse: v = coin(rng) == 0 ? uniform(rng) : 0.0; break;
        case Kind::SmallIntegers: v = small(rng); break;
        case Kind::Dominant: v = i == j ? (ml + mu + 2) * (uniform(rng) < 0 ? -1.0 : 1.0) : uniform(rng); break;
      }
      a.a(i, j) = v;
    }
  }
  return a;
}

struct Tally {
  long matrices = 0, with_zero_pivot = 0, solves = 0, identical_transposed = 0;
  double worst_transposed_ulps = 0;
};

void cross_check(const Band &a, Kind kind, Tally &tally) {
  const int n = a.n, ml = a.ml, mu = a.mu, lda = a.lda, m = a.m();
  const auto ours = call_dgbfa(a.abd, lda, n, ml, mu, Guard::After);
  std::vector<double> ab = a.abd;
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  int info = -1;
  dgbtrf_(&n, &n, &ml, &mu, ab.data(), &lda, ipiv.data(), &info);
  ++tally.matrices;

  ASSERT_EQ(ours.ipvt, ipiv);
  auto at = [&](const std::vector<double> &v, int r, int j) {
    return v[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda)];
  };
  int first_zero = 0, last_zero = 0;
  for (int j = 1; j <= n; ++j) {
    for (int i = std::max(1, j - ml - mu); i <= j; ++i) {
      ASSERT_EQ(bits(at(ours.abd, i - j + m, j)), bits(at(ab, i - j + m, j))) << "U(" << i << ", " << j << ")";
    }
    if (at(ours.abd, m, j) == 0.0) {
      if (!first_zero) first_zero = j;
      last_zero = j;
    }
    // A step with a zero pivot scales nothing: its candidates were all zero
    // and both keep them as they were, signs included.
    const bool scaled = at(ours.abd, m, j) != 0.0;
    for (int r = m + 1; r <= m + std::min(ml, n - j); ++r) {
      const double theirs = at(ab, r, j);
      ASSERT_EQ(bits(at(ours.abd, r, j)), bits(scaled ? -theirs : theirs)) << "multiplier ABD(" << r << ", " << j << ")";
    }
  }
  EXPECT_EQ(ours.info, last_zero);
  EXPECT_EQ(info, first_zero);
  if (last_zero) ++tally.with_zero_pivot;
  if (kind != Kind::Dominant || info != 0) return;

  // Solves, both directions, against dgbtrs_ and by their residual.
  std::mt19937_64 rng(static_cast<unsigned long>(n * 1000 + ml * 10 + mu));
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<double> b(static_cast<std::size_t>(n));
  for (auto &v : b) v = uniform(rng);
  for (int job : {0, 1}) {
    const auto x = call_dgbsl(ours.abd, lda, n, ml, mu, ours.ipvt, b, job, Guard::After);
    std::vector<double> y = b;
    const int one = 1;
    int tinfo = -1;
    dgbtrs_(job == 0 ? "N" : "T", &n, &ml, &mu, &one, ab.data(), &lda, ipiv.data(), y.data(), &n, &tinfo, 1);
    ASSERT_EQ(tinfo, 0);
    ++tally.solves;
    double xnorm = 0, worst = 0;
    for (double v : x) xnorm = std::max(xnorm, std::fabs(v));
    for (std::size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - y[i]));
    if (job == 0) {
      ASSERT_TRUE(SameBits(x, y));
    } else {
      const double ulps = worst / (xnorm * 0x1p-52);
      tally.worst_transposed_ulps = std::max(tally.worst_transposed_ulps, ulps);
      if (worst == 0) ++tally.identical_transposed;
      EXPECT_LE(ulps, 16.0) << "A' x = b differs from dgbtrs_ by " << ulps << " ulps of |x|";
    }
    // Residual: |A x - b| <= c N eps |A| |x| (infinity norms), A taken from
    // the band storage before the factorization.
    double rnorm = 0, anorm = 0;
    for (int i = 1; i <= n; ++i) {
      double r = -b[static_cast<std::size_t>(i - 1)], row = 0;
      // Row i of A holds columns i-ML..i+MU; row i of A' is column i of A.
      const int below = job == 0 ? ml : mu, above = job == 0 ? mu : ml;
      for (int j = std::max(1, i - below); j <= std::min(n, i + above); ++j) {
        const double aij = job == 0 ? at(a.abd, i - j + m, j) : at(a.abd, j - i + m, i);
        r += aij * x[static_cast<std::size_t>(j - 1)];
        row += std::fabs(aij);
      }
      rnorm = std::max(rnorm, std::fabs(r));
      anorm = std::max(anorm, row);
    }
    EXPECT_LE(rnorm, 4.0 * n * 0x1p-52 * anorm * xnorm) << "residual, JOB " << job;
  }
}

TEST(BandAgainstLapack, FactorsAndSolvesAgree) {
  std::mt19937_64 rng(0x5eed);
  Tally tally;
  const int orders[] = {1, 2, 3, 4, 5, 7, 10, 17, 50, 120, 300};
  for (int n : orders) {
    for (int ml = 0; ml <= 8; ++ml) {
      for (int mu = 0; mu <= 8; ++mu) {
        for (Kind kind : {Kind::Random, Kind::Sparse, Kind::SmallIntegers, Kind::Dominant}) {
          SCOPED_TRACE(testing::Message() << "N " << n << ", ML " << ml << ", MU " << mu << ", kind "
                                          << static_cast<int>(kind));
          cross_check(random_band(rng, n, ml, mu, (ml + mu) % 3, kind), kind, tally);
          if (HasFatalFailure()) return;
        }
      }
    }
    // Bandwidths that reach past the matrix: the band covers a whole triangle.
    for (const auto &[ml, mu] : {std::pair{n, 1}, std::pair{1, n}, std::pair{n + 2, n + 1}, std::pair{n, 0}}) {
      if (ml >= 32) continue;  // keep LAPACK on its unblocked path
      for (Kind kind : {Kind::Random, Kind::SmallIntegers, Kind::Dominant}) {
        SCOPED_TRACE(testing::Message() << "N " << n << ", ML " << ml << ", MU " << mu);
        cross_check(random_band(rng, n, ml, mu, 0, kind), kind, tally);
        if (HasFatalFailure()) return;
      }
    }
  }
  std::printf("cross-checked %ld matrices (%ld with a zero pivot), %ld solves; A' x = b: %ld identical to "
              "dgbtrs_, worst difference %.2f ulps of |x|\n",
              tally.matrices, tally.with_zero_pivot, tally.solves, tally.identical_transposed,
              tally.worst_transposed_ulps);
  EXPECT_GT(tally.with_zero_pivot, 0);
}

}  // namespace

// The band pair against its oracle: the plain reference, which calls the
// embedded BLAS (daxpy_, ddot_, dscal_, idamax_) in the algorithm's order.
// Every path the library has on this build (the exported routines, and on
// x86-64 its own kernels for each instruction set the processor has) must
// give the same IPVT, INFO and bits in every slot of ABD and B. A NaN that
// arithmetic forms from two NaNs may carry either payload (the order of the
// operands is the compiler's), so NaNs match NaNs there.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/reference/reference.hpp"
#include "tests/support/band_paths.hpp"
#include "tests/support/bits.hpp"
#include "varnex.h"

using namespace varnex_test;

namespace {

enum class Style { Uniform, SmallIntegers, Sparse, Specials, Dominant };

struct Problem {
  int n, ml, mu, lda;
  std::vector<double> abd;
  std::vector<double> b;
};

Problem make(std::mt19937_64 &rng, int n, int ml, int mu, int extra, Style style) {
  const int lda = 2 * ml + mu + 1 + extra, m = ml + mu + 1;
  Problem p{n, ml, mu, lda, std::vector<double>(static_cast<std::size_t>(lda) * static_cast<std::size_t>(n)), {}};
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::uniform_int_distribution<int> small(-2, 2), pick(0, 99);
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), -0.0, 0.0, 1e300, 1e-310};
  // Every slot gets a value, slots outside A and the fill-in rows too: the
  // routines must neither read nor write what they should not.
  for (auto &v : p.abd) v = uniform(rng) * 1e3;
  for (int j = 1; j <= n; ++j) {
    for (int i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i) {
      double v = uniform(rng);
      switch (style) {
        case Style::Uniform: break;
        case Style::SmallIntegers: v = small(rng); break;
        case Style::Sparse: v = pick(rng) < 70 ? 0.0 : small(rng); break;
        case Style::Specials:
          if (pick(rng) < 4) v = specials[static_cast<std::size_t>(pick(rng)) % std::size(specials)];
          break;
        case Style::Dominant:
          if (i == j) v += 2.0 * (ml + mu + 1);
          break;
      }
      p.abd[static_cast<std::size_t>(i - j + m - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda)] =
          v;
    }
  }
  p.b.resize(static_cast<std::size_t>(n));
  for (auto &v : p.b) v = style == Style::SmallIntegers ? small(rng) : uniform(rng);
  if (style == Style::Specials && n > 2) p.b[static_cast<std::size_t>(n / 2)] = -0.0;
  return p;
}

void compare(const Path &path, const Problem &p, const std::string &what) {
  std::vector<double> want = p.abd, got = p.abd;
  std::vector<int> want_ipvt(static_cast<std::size_t>(p.n), -7), got_ipvt(static_cast<std::size_t>(p.n), -7);
  int want_info = -9, got_info = -9;
  varnex_reference::dgbfa(want.data(), &p.lda, &p.n, &p.ml, &p.mu, want_ipvt.data(), &want_info);
  path.factor(got.data(), p.lda, p.n, p.ml, p.mu, got_ipvt.data(), &got_info);
  ASSERT_EQ(got_info, want_info) << what;
  ASSERT_EQ(got_ipvt, want_ipvt) << what;
  ASSERT_TRUE(SameBits(got, want, NaNs::AnyPayload)) << what;
  for (int job : {0, 1, -3}) {
    std::vector<double> wb = p.b, gb = p.b;
    varnex_reference::dgbsl(want.data(), &p.lda, &p.n, &p.ml, &p.mu, want_ipvt.data(), wb.data(), &job);
    path.solve(want.data(), p.lda, p.n, p.ml, p.mu, want_ipvt.data(), gb.data(), job);
    ASSERT_TRUE(SameBits(gb, wb, NaNs::AnyPayload)) << what << ", JOB " << job;
  }
}

TEST(BandDifferential, EveryPathGivesTheOraclesBits) {
  std::mt19937_64 rng(2026);
  const Style styles[] = {Style::Uniform, Style::SmallIntegers, Style::Sparse, Style::Specials, Style::Dominant};
  long matrices = 0, zero_pivots = 0;
  for (const auto &path : paths()) {
    SCOPED_TRACE(path.name);
    for (int count = 0; count < 1500; ++count) {
      // Bandwidths up to 128, ML and MU apart, either or both zero, or
      // wider than the matrix; orders from 1 to a few hundred.
      const int shape = count % 6;
      std::uniform_int_distribution<int> narrow(0, 8), wide(9, 128), order(1, 300);
      int ml = shape == 5 ? wide(rng) : narrow(rng), mu = shape >= 4 ? wide(rng) : narrow(rng);
      if (shape == 1) ml = 0;
      if (shape == 2) mu = 0;
      int n = order(rng);
      if (count % 10 == 0) n = 1 + count % 7;
      if (ml > 32 || mu > 32) n = std::min(n, 160);
      const Style style = styles[count % 5];
      const Problem p = make(rng, n, ml, mu, count % 4 == 0 ? 3 : 0, style);
      const std::string what = "N " + std::to_string(n) + ", ML " + std::to_string(ml) + ", MU " +
                               std::to_string(mu) + ", LDA " + std::to_string(p.lda) + ", style " +
                               std::to_string(static_cast<int>(style));
      compare(path, p, what);
      if (HasFatalFailure()) return;
      ++matrices;
      std::vector<double> abd = p.abd;
      std::vector<int> ipvt(static_cast<std::size_t>(n));
      int info = 0;
      varnex_reference::dgbfa(abd.data(), &p.lda, &p.n, &p.ml, &p.mu, ipvt.data(), &info);
      zero_pivots += info != 0;
    }
  }
  EXPECT_GT(zero_pivots, matrices / 20);  // the zero-pivot paths are exercised
}

// Narrow bands step by step: every order from 1 (no full step) past
// ML + 1 (one), each MU from none (steps that reach no column) up, every
// style (zero pivots between carried steps, factors of exactly 1, NaN and
// infinite entries).
TEST(BandDifferential, NarrowBandsAtEveryShortOrder) {
  std::mt19937_64 rng(77);
  const Style styles[] = {Style::Uniform, Style::SmallIntegers, Style::Sparse, Style::Specials, Style::Dominant};
  for (const auto &path : paths()) {
    SCOPED_TRACE(path.name);
    for (int ml = 1; ml <= 4; ++ml) {
      for (int mu : {0, 1, 2, 5}) {
        for (int n = 1; n <= 12; ++n) {
          for (const Style style : styles) {
            for (int repeat = 0; repeat < 4; ++repeat) {
              const Problem p = make(rng, n, ml, mu, repeat % 2, style);
              compare(path, p,
                      "N " + std::to_string(n) + ", ML " + std::to_string(ml) + ", MU " + std::to_string(mu) +
                          ", style " + std::to_string(static_cast<int>(style)));
              if (HasFatalFailure()) return;
            }
          }
        }
      }
    }
  }
}

// A pivot of -1 makes the factor T = 1, and dscal_ leaves the multipliers
// alone: a signalling NaN among them keeps its bits (1 * it would quiet
// it), at every ML the narrow steps serve and beyond, on every path.
TEST(BandDifferential, FactorOfOneLeavesSignallingNaNsAlone) {
  const double signalling = std::bit_cast<double>(std::uint64_t{0x7FF4000000000123});
  for (const auto &path : paths()) {
    SCOPED_TRACE(path.name);
    for (int ml = 1; ml <= 10; ++ml) {
      const int mu = 1, n = 3 * ml + 4, lda = 2 * ml + mu + 1, m = ml + mu + 1;
      std::vector<double> abd(static_cast<std::size_t>(lda) * static_cast<std::size_t>(n), 0.25);
      const auto slot = [&](int r, int j) { return static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(j - 1) * lda; };
      abd[slot(m, 1)] = -1.0;  // the pivot; every entry below is smaller
      const int row = m + 1 + (ml - 1) / 2;
      abd[slot(row, 1)] = signalling;
      std::vector<int> ipvt(static_cast<std::size_t>(n));
      int info = -1;
      path.factor(abd.data(), lda, n, ml, mu, ipvt.data(), &info);
      EXPECT_EQ(ipvt[0], 1) << "ML " << ml;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(abd[slot(row, 1)]), 0x7FF4000000000123u) << "ML " << ml;
    }
  }
}

// Hand-made factors for the solve alone (IPVT(K) = K, so no interchange),
// each path against the reference, bit for bit.
struct Factors {
  int n, ml, mu, lda;
  std::vector<double> abd;
  std::vector<int> ipvt;
  std::size_t slot(int r, int j) const {
    return static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda);
  }
};
Factors identity_factors(int n, int ml, int mu, double multiplier, double above) {
  Factors f{n, ml, mu, 2 * ml + mu + 1, {}, {}};
  const int m = ml + mu + 1;
  f.abd.assign(static_cast<std::size_t>(f.lda) * static_cast<std::size_t>(n), 0.5);
  for (int j = 1; j <= n; ++j) {
    f.abd[f.slot(m, j)] = 2.0 + 0.25 * j;
    for (int r = m + 1; r <= m + ml; ++r) f.abd[f.slot(r, j)] = multiplier;
    for (int r = 1; r < m; ++r) f.abd[f.slot(r, j)] = above;
    f.ipvt.push_back(j);
  }
  return f;
}
void expect_solve_as_reference(const Path &path, const Factors &f, std::vector<double> b, int job) {
  std::vector<double> want = b;
  varnex_reference::dgbsl(f.abd.data(), &f.lda, &f.n, &f.ml, &f.mu, f.ipvt.data(), want.data(), &job);
  path.solve(f.abd.data(), f.lda, f.n, f.ml, f.mu, f.ipvt.data(), b.data(), job);
  EXPECT_TRUE(SameBits(b, want)) << "ML " << f.ml << ", MU " << f.mu << ", JOB " << job;
}

// A zero B(K) skips its update, as daxpy_ skips a zero DA, even where the
// entries it would scale are NaN: in the eliminations (NaN multipliers in
// every column, B = e_N, so that every step but the last meets a zero),
// and in the back substitution (NaN above the diagonal, no multipliers to
// speak of, B = e_1, so that every X(K) but the first is zero). Every path,
// the generic steps (ML = 0 and ML >= 9) and the narrow ones, whose last
// columns go one by one, included.
TEST(BandDifferential, ZeroEntriesSkipNaNColumnsOnEveryPath) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto &path : paths()) {
    SCOPED_TRACE(path.name);
    for (int ml : {0, 1, 2, 3, 5, 8, 9, 12, 20}) {
      for (int mu : {0, 3, 17}) {
        const int n = 2 * (ml + mu) + 7;
        std::vector<double> last(static_cast<std::size_t>(n), 0.0), first = last;
        last.back() = 1.0;
        first.front() = 1.0;
        if (ml > 0) expect_solve_as_reference(path, identity_factors(n, ml, mu, nan, 0.5), last, 0);
        expect_solve_as_reference(path, identity_factors(n, ml, mu, 0.0, nan), first, 0);
        if (HasFailure()) return;
      }
    }
  }
}

// The dot products of the transposed solve start from +0: with B all -0
// and positive factors every product is -0, and +0 + (-0) is +0 where
// (-0) + (-0) would be -0, which the next subtraction turns into the other
// zero. So the signs of the zeros in X show where a sum starts, in the
// grouped sums of the forward substitution (M - 1 >= 16), the narrow ones
// and the transposed eliminations, on every path and in every mode.
TEST(BandDifferential, TransposedSumsStartFromPlusZero) {
  for (const auto &path : paths()) {
    SCOPED_TRACE(path.name);
    for (int ml : {0, 1, 2, 3, 8, 9, 12}) {
      for (int mu : {0, 4, 16, 24}) {
        const int n = 3 * (ml + mu) + 9;
        const Factors f = identity_factors(n, ml, mu, 0.75, 0.5);
        expect_solve_as_reference(path, f, std::vector<double>(static_cast<std::size_t>(n), -0.0), 1);
        expect_solve_as_reference(path, f, std::vector<double>(static_cast<std::size_t>(n), -0.0), 0);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace

// Band LU factorization and band solve: worked examples and edges, with the
// full ABD (every slot, sentinels included) where the result is exact.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/band_calls.hpp"
#include "tests/support/bits.hpp"
#include "tests/support/rounding.hpp"

using namespace varnex_test;

namespace {

constexpr double S = 99;  // sentinel in every slot that stands for no element of A
const double kInfD = std::numeric_limits<double>::infinity();
const double kNaND = std::numeric_limits<double>::quiet_NaN();
const double kSignallingNaND = f64(0x7FF4000000000123);

// The factorization's own arithmetic for the inexact entries of the worked
// examples, evaluated when the test runs, in the run's rounding mode: a
// multiplier is entry * T with T = -(1/pivot), the reciprocal rounded first;
// an update is y + t * x. Volatile, so that no compiler folds them at compile
// time, where rounding is to nearest.
double multiplier(double entry, double pivot) {
  const volatile double e = entry, p = pivot;
  const volatile double reciprocal = 1.0 / p;
  return e * -reciprocal;
}
double update(double y, double t, double x) {
  const volatile double vy = y, vt = t, vx = x;
  return vy + vt * vx;
}

struct FactorCase {
  std::string name;
  int n, ml, mu;
  Rows entry;                 // ABD on entry, row by row
  Rows want;                  // ABD on return
  std::vector<int> want_ipvt;
  int want_info;
};

std::vector<FactorCase> factor_cases() {
  // Step 3 of the 4 x 4 example pivots on -23/8 and scales the 1 below it;
  // step 4 updates the 2 above the last pivot by -7/8 times that multiplier.
  const double l43 = multiplier(1, -23.0 / 8), u44 = update(2, -7.0 / 8, l43);
  const double third2 = multiplier(2, 3);  // 2 * -(1/3)
  return {
      {"4 x 4 example", 4, 1, 1,
       {{S, S, S, S}, {S, 2, 1, 1}, {1, 1, 3, 2}, {4, 2, 1, S}},
       {{S, S, 1, 1}, {S, 1, 3, -7.0 / 8}, {4, 2, -23.0 / 8, u44}, {-1.0 / 4, -7.0 / 8, l43, S}},
       {2, 3, 3, 4}, 0},
      // N < M: the first step zeroes rows 1..ML of column N, slots outside A included.
      {"N smaller than M", 2, 2, 1,
       {{S, S}, {S, S}, {S, 1}, {3, 5}, {2, S}, {S, S}},
       {{S, 0}, {S, 0}, {S, 1}, {3, update(5, 1, third2)}, {third2, S}, {S, S}},
       {1, 2}, 0},
      {"all pivots zero", 3, 1, 1,
       {{S, S, S}, {S, 1, 1}, {0, 0, 0}, {0, 0, S}},
       {{S, S, 0}, {S, 1, 1}, {0, 0, 0}, {0, 0, S}},
       {1, 2, 3}, 3},
      {"INFO is the last zero pivot", 3, 1, 1,
       {{S, S, S}, {S, 1, 1}, {0, 0, 7}, {0, 0, S}},
       {{S, S, 0}, {S, 1, 1}, {0, 0, 7}, {0, 0, S}},
       {1, 2, 3}, 2},
      {"zero first pivot, later steps go on", 3, 1, 1,
       {{S, S, S}, {S, 1, 1}, {0, 3, 7}, {0, 2, S}},
       {{S, S, 0}, {S, 1, 1}, {0, 3, update(7, 1, third2)}, {0, third2, S}},
       {1, 2, 3}, 1},
      {"tie keeps the diagonal row", 2, 1, 1,
       {{S, S}, {S, 1}, {2, 1}, {-2, S}},
       {{S, 0}, {S, 1}, {2, 2}, {1, S}},
       {1, 2}, 0},
      {"tie, negative first", 2, 1, 1,
       {{S, S}, {S, 1}, {-2, 1}, {2, S}},
       {{S, 0}, {S, 1}, {-2, 2}, {1, S}},
       {1, 2}, 0},
      {"minus zero pivot is zero", 2, 1, 1,
       {{S, S}, {S, 1}, {-0.0, 5}, {+0.0, S}},
       {{S, 0}, {S, 1}, {-0.0, 5}, {+0.0, S}},
       {1, 2}, 1},
      {"ML = 0 leaves ABD alone", 3, 0, 1,
       {{S, 1, 1}, {2, 0, 3}},
       {{S, 1, 1}, {2, 0, 3}},
       {1, 2, 3}, 2},
      {"pivot below the diagonal, U widens", 3, 1, 1,
       {{S, S, S}, {S, 1, 2}, {1, 1, 1}, {2, 4, S}},
       {{S, S, 2}, {S, 1, 1}, {2, 4, -1.125}, {-0.5, -0.125, S}},
       {2, 3, 3}, 0},
      {"N = 1, +0", 1, 1, 1, {{S}, {S}, {+0.0}, {S}}, {{S}, {S}, {+0.0}, {S}}, {1}, 1},
      {"N = 1, -0", 1, 1, 1, {{S}, {S}, {-0.0}, {S}}, {{S}, {S}, {-0.0}, {S}}, {1}, 1},
      {"N = 1, NaN is not zero", 1, 1, 1, {{S}, {S}, {kNaND}, {S}}, {{S}, {S}, {kNaND}, {S}}, {1}, 0},
      {"N = 1, nonzero", 1, 0, 0, {{-3}}, {{-3}}, {1}, 0},
      // Pivot -1: T = -(1/-1) = 1, and dscal_ leaves the column alone, so a
      // signalling NaN below the pivot keeps its bits (1 * it would quiet it).
      // U(1, 2) = 0: no update of column 2 either.
      {"T = 1 leaves the multipliers as they are", 2, 1, 1,
       {{S, S}, {S, 0}, {-1, 2}, {kSignallingNaND, S}},
       {{S, 0}, {S, 0}, {-1, 2}, {kSignallingNaND, S}},
       {1, 2}, 0},
  };
}

TEST(Dgbfa, WorkedExamplesEverySlot) {
  for (const auto &c : factor_cases()) {
    SCOPED_TRACE(c.name);
    for (Guard guard : {Guard::After, Guard::Before}) {
      const int lda = static_cast<int>(c.entry.size());
      const auto out = call_dgbfa(from_rows(c.entry), lda, c.n, c.ml, c.mu, guard);
      EXPECT_TRUE(SameBits(out.abd, from_rows(c.want)));
      EXPECT_EQ(out.ipvt, c.want_ipvt);
      EXPECT_EQ(out.info, c.want_info);
    }
  }
}

// Rounding to nearest, the factorization's arithmetic gives the correctly
// rounded quotients of the worked examples.
TEST(Dgbfa, WorkedExamplesGiveTheRoundedQuotientsWhenRoundingToNearest) {
  RoundingScope nearest(FE_TONEAREST);
  const auto cases = factor_cases();
  EXPECT_EQ(bits(cases[0].want[2][3]), bits(39.0 / 23));
  EXPECT_EQ(bits(cases[0].want[3][2]), bits(8.0 / 23));
  EXPECT_EQ(bits(cases[1].want[3][1]), bits(13.0 / 3));
  EXPECT_EQ(bits(cases[1].want[4][0]), bits(-2.0 / 3));
  EXPECT_EQ(bits(cases[4].want[2][2]), bits(19.0 / 3));
}

// T is -(1/pivot), negated after the division: (-1)/pivot rounds the other
// way when rounding up or down. N = 2, ML = 1, MU = 0, column 1 holding 3
// over 1: the multiplier is 1 * T. And the transposed solve forms
// B(K) - T with T = +0 where no element lies above the diagonal, which is -0
// for B(K) = +0 when rounding downward.
TEST(Dgbfa, EveryRoundingModeNegatesTheRoundedReciprocal) {
  for (const auto &mode : all_rounding_modes()) {
    SCOPED_TRACE(mode.name);
    RoundingScope scope(mode.mode);
    const auto out = call_dgbfa({99, 3, 1, 99, 1, 99}, 3, 2, 1, 0, Guard::After);
    const std::uint64_t want = by_mode<std::uint64_t>(mode.mode, 0xBFD5555555555555, 0xBFD5555555555555,
                                                      0xBFD5555555555556, 0xBFD5555555555555);
    EXPECT_EQ(bits(out.abd[2]), want);
    EXPECT_EQ(out.info, 0);
    const auto x = call_dgbsl({2}, 1, 1, 0, 0, {1}, {+0.0}, 1, Guard::After);
    EXPECT_EQ(bits(x[0]), by_mode<std::uint64_t>(mode.mode, 0, 0x8000000000000000, 0, 0));
    // The 4 x 4 example in this mode, every slot.
    const auto cases = factor_cases();
    const auto &c = cases[0];
    EXPECT_TRUE(SameBits(call_dgbfa(from_rows(c.entry), 4, 4, 1, 1, Guard::After).abd, from_rows(c.want)));
  }
}

// A NaN pivot is not zero: the step runs with T a NaN. N = 2, ML = MU = 1,
// column 1 holding NaN over 5: the embedded reference idamax_ keeps the
// first candidate (no later magnitude compares greater than a NaN), so the
// multiplier is 5 * NaN, and U(2, 2) = 1 + 7 * NaN; U(1, 2), the pivot
// row's own entry, stays 7 and INFO stays 0.
TEST(Dgbfa, NaNPivotIsNotZeroAndItsStepRuns) {
  const auto out = call_dgbfa(from_rows({{S, S}, {S, 7}, {kNaND, 1}, {5, S}}), 4, 2, 1, 1, Guard::After);
  EXPECT_EQ(out.ipvt, (std::vector<int>{1, 2}));
  EXPECT_EQ(out.info, 0);
  EXPECT_TRUE(std::isnan(out.abd[2]));  // the pivot
  EXPECT_TRUE(std::isnan(out.abd[3]));  // the multiplier
  EXPECT_EQ(bits(out.abd[5]), bits(7.0));
  EXPECT_TRUE(std::isnan(out.abd[6]));  // U(2, 2)
  // A solve then gives NaNs, not a refusal.
  for (int job : {0, 1}) {
    for (double v : call_dgbsl(out.abd, 4, 2, 1, 1, out.ipvt, {1, 2}, job, Guard::After)) EXPECT_TRUE(std::isnan(v));
  }
}

// What the fill-in rows and the slots outside A hold on entry does not
// matter, and rows below 2*ML + MU + 1 of a larger LDA are never touched.
TEST(Dgbfa, FillInContentsAndExtraRowsDoNotMatter) {
  const auto cases = factor_cases();
  const auto &example = cases[0];
  for (double junk : {-1.0, kNaND, kInfD}) {
    for (int extra : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << "junk " << junk << ", extra rows " << extra);
      Rows entry = example.entry, want = example.want;
      for (auto &v : entry[0]) v = junk;
      for (int c : {0, 1}) want[0][static_cast<std::size_t>(c)] = junk;  // no element of A there
      entry[1][0] = want[1][0] = junk;
      entry[3][3] = want[3][3] = junk;
      for (int r = 0; r < extra; ++r) {
        entry.push_back({-5.0 - r, -6.0, kNaND, -0.0});
        want.push_back(entry.back());
      }
      const auto out = call_dgbfa(from_rows(entry), static_cast<int>(entry.size()), 4, 1, 1, Guard::After);
      EXPECT_TRUE(SameBits(out.abd, from_rows(want)));
      EXPECT_EQ(out.ipvt, example.want_ipvt);
      EXPECT_EQ(out.info, 0);
    }
  }
}

TEST(Dgbfa, NonPositiveOrderSetsInfoAndTouchesNothing) {
  for (int n : {0, -1, -7}) {
    for (Guard guard : {Guard::After, Guard::Before}) {
      const auto out = call_dgbfa({}, 4, n, 1, 1, guard);  // empty arrays against the guard page
      EXPECT_EQ(out.info, 0);
    }
  }
}

// Storage that cannot hold the band is refused: dgbfa_ sets INFO to minus
// the position of the first offending argument, checked in the order ML (4),
// MU (5), LDA (2), with 2*ML + MU + 1 formed without overflow; dgbsl_ sets
// B(1..N) to a quiet NaN. Neither touches anything else: ABD and IPVT lie in
// read-only pages at a guard page, as large as the caller's LDA makes them.
struct BadBand {
  int lda, ml, mu, want_info;
};
const BadBand kBadBands[] = {
    {3, 1, 1, -2},   // the fill-in row forgotten
    {1, 1, 1, -2},  {0, 1, 1, -2},   {-1, 1, 1, -2},
    {4, -1, 1, -4}, {4, 1, -1, -5},  {4, -1, -1, -4}, {-1, -1, 1, -4}, {-1, 1, -1, -5},
    {INT_MAX, 1 << 30, 0, -2},        // 2^31 + 1 does not fit an int
    {INT_MAX, INT_MAX, INT_MAX, -2},  // nor 3 * 2^31 - 2
};

TEST(Dgbfa, StorageThatCannotHoldTheBandIsRefused) {
  const int n = 4;
  for (const auto &c : kBadBands) {
    SCOPED_TRACE(testing::Message() << "LDA " << c.lda << ", ML " << c.ml << ", MU " << c.mu);
    const std::size_t size = c.lda > 0 && c.lda < 100 ? static_cast<std::size_t>(c.lda * n) : 4;
    for (Guard guard : {Guard::After, Guard::Before}) {
      const std::vector<double> entry(size, 5.0);
      GuardedArray<double> abd(entry, guard);
      GuardedArray<int> ipvt(n, guard);
      ipvt.fill(-7);
      abd.protect_read_only();
      ipvt.protect_read_only();
      const ReadOnly<int> rlda(c.lda), rn(n), rml(c.ml), rmu(c.mu);
      int info = 12345;
      run_dgbfa(abd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), ipvt.data(), &info);
      EXPECT_EQ(info, c.want_info);
      EXPECT_TRUE(SameBits(abd.values(), entry));
      EXPECT_EQ(ipvt.values(), std::vector<int>(n, -7));
    }
  }
  // N <= 0 keeps its answer, INFO = 0, whatever the other arguments.
  EXPECT_EQ(call_dgbfa({}, -1, 0, -1, -1, Guard::After).info, 0);
}

TEST(Dgbsl, StorageThatCannotHoldTheBandGivesNaN) {
  const int n = 4;
  for (const auto &c : kBadBands) {
    SCOPED_TRACE(testing::Message() << "LDA " << c.lda << ", ML " << c.ml << ", MU " << c.mu);
    const std::size_t size = c.lda > 0 && c.lda < 100 ? static_cast<std::size_t>(c.lda * n) : 4;
    for (int job : {0, 1}) {
      for (Guard guard : {Guard::After, Guard::Before}) {
        const auto x = call_dgbsl(std::vector<double>(size, 5.0), c.lda, n, c.ml, c.mu, {1, 2, 3, 4},
                                  {1, -2, 0, 4}, job, guard);
        for (double v : x) EXPECT_EQ(bits(v), bits(std::numeric_limits<double>::quiet_NaN()));
      }
    }
  }
  // N <= 0: B (empty, at a guard page) untouched.
  EXPECT_TRUE(call_dgbsl({}, -1, 0, -1, 1, {}, {}, 0, Guard::After).empty());
}

struct SolveCase {
  std::string name;
  int n, ml, mu;
  Rows entry;
  std::vector<double> b;
  int job;
  std::vector<double> want;
};

std::vector<SolveCase> solve_cases() {
  const Rows example = {{S, S, S, S}, {S, 2, 1, 1}, {1, 1, 3, 2}, {4, 2, 1, S}};
  const std::vector<double> b = {1, 2, 3, 4};
  const std::vector<double> x = {5.0 / 13, 4.0 / 13, 2.0 / 13, 25.0 / 13};
  const std::vector<double> xt = {23.0 / 39, 4.0 / 39, 14.0 / 39, 71.0 / 39};
  return {
      {"A x = b", 4, 1, 1, example, b, 0, x},
      {"A' x = b", 4, 1, 1, example, b, 1, xt},
      {"A' x = b, negative JOB", 4, 1, 1, example, b, -1, xt},
      {"A' x = b, large JOB", 4, 1, 1, example, b, 1 << 30, xt},
  };
}

TEST(Dgbsl, WorkedExampleWithinAFewUlps) {
  for (const auto &c : solve_cases()) {
    SCOPED_TRACE(c.name);
    const int lda = static_cast<int>(c.entry.size());
    const auto f = call_dgbfa(from_rows(c.entry), lda, c.n, c.ml, c.mu, Guard::After);
    for (Guard guard : {Guard::After, Guard::Before}) {
      const auto x = call_dgbsl(f.abd, lda, c.n, c.ml, c.mu, f.ipvt, c.b, c.job, guard);
      // A few units in the last place: four rounding to nearest, eight with
      // the larger errors of directed rounding.
      const double ulps = run_rounding_mode() == FE_TONEAREST ? 4 : 8;
      for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(x[i], c.want[i], ulps * 0x1p-52 * std::fabs(c.want[i]));
      }
      // ABD and IPVT were read-only during the call; solving again gives the same bits.
      EXPECT_TRUE(SameBits(call_dgbsl(f.abd, lda, c.n, c.ml, c.mu, f.ipvt, c.b, c.job, guard), x));
    }
  }
  // Any nonzero JOB is the transposed solve, bit for bit.
  const auto cases = solve_cases();
  const auto &c = cases[1];
  const auto f = call_dgbfa(from_rows(c.entry), 4, 4, 1, 1, Guard::After);
  EXPECT_TRUE(SameBits(call_dgbsl(f.abd, 4, 4, 1, 1, f.ipvt, c.b, 1, Guard::After),
                       call_dgbsl(f.abd, 4, 4, 1, 1, f.ipvt, c.b, -1, Guard::After)));
}

TEST(Dgbsl, ZeroDiagonalGivesIeeeInfinitiesAndNaN) {
  struct Case {
    double diag, b, want;
  };
  const Case cases[] = {
      {+0.0, 1, kInfD}, {+0.0, 0, kNaND}, {+0.0, -2, -kInfD},
      {-0.0, 1, -kInfD}, {-0.0, 0, kNaND}, {-0.0, -2, kInfD},
      {4, -2, -0.5},
  };
  for (const auto &c : cases) {
    for (int job : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "diag " << c.diag << ", b " << c.b << ", JOB " << job);
      const std::vector<double> abd = {S, S, c.diag, S};  // N = 1, ML = MU = 1, LDA = 4
      const auto x = call_dgbsl(abd, 4, 1, 1, 1, {1}, {c.b}, job, Guard::After);
      if (std::isnan(c.want)) {
        EXPECT_TRUE(std::isnan(x[0]));
      } else {
        EXPECT_TRUE(SameBits(x, std::vector<double>{c.want}));
      }
    }
  }
  // N = 2, ML = 0, MU = 1, rows (1, 1), (0, 0): INFO = 2 and x = (-inf, +inf).
  const auto f = call_dgbfa(from_rows({{S, 1}, {1, 0}}), 2, 2, 0, 1, Guard::After);
  EXPECT_EQ(f.info, 2);
  EXPECT_TRUE(SameBits(call_dgbsl(f.abd, 2, 2, 0, 1, f.ipvt, {1, 1}, 0, Guard::After),
                       std::vector<double>{-kInfD, kInfD}));
}

// An elimination whose B(K) is zero is skipped, as daxpy_ skips a zero DA:
// an infinite or NaN multiplier below it then touches nothing (without the
// skip, X(2) would be NaN). N = 2, ML = 1, MU = 0, factors written directly: U has
// diagonal (1, 1) and a zero in its fill-in row.
TEST(Dgbsl, ZeroEntryOfBSkipsItsElimination) {
  for (double multiplier : {kInfD, -kInfD, kNaND}) {
    for (double zero : {+0.0, -0.0}) {
      SCOPED_TRACE(testing::Message() << "multiplier " << multiplier << ", B(1) = " << zero);
      const std::vector<double> abd = {S, 1, multiplier, 0, 1, S};
      // X(2) = 5; X(1) = B(1) + (-5) * U(1, 2), the back substitution's own
      // update (+0 + -0 is -0 when rounding downward).
      EXPECT_TRUE(SameBits(call_dgbsl(abd, 3, 2, 1, 0, {1, 2}, {zero, 5}, 0, Guard::After),
                           std::vector<double>{update(zero, -5, 0), 5}));
    }
  }
}

TEST(Dgbsl, WithoutSubDiagonalsIpvtIsNeverRead) {
  // ML = 0: IPVT handed as an empty array right at a guard page.
  const Rows entry = {{S, 1, -1}, {2, 4, 8}};
  const auto f = call_dgbfa(from_rows(entry), 2, 3, 0, 1, Guard::After);
  for (int job : {0, 1}) {
    for (Guard guard : {Guard::After, Guard::Before}) {
      const auto with = call_dgbsl(f.abd, 2, 3, 0, 1, f.ipvt, {1, 2, 3}, job, guard);
      const auto without = call_dgbsl(f.abd, 2, 3, 0, 1, {}, {1, 2, 3}, job, guard);
      EXPECT_TRUE(SameBits(with, without));
    }
  }
  // A x = b: x3 = 3/8, x2 = (2 - x3*(-1))/4, x1 = (1 - x2)/2.
  const auto x = call_dgbsl(f.abd, 2, 3, 0, 1, f.ipvt, {1, 2, 3}, 0, Guard::After);
  EXPECT_TRUE(SameBits(x, std::vector<double>{(1 - (2 + 3.0 / 8) / 4) / 2, (2 + 3.0 / 8) / 4, 3.0 / 8}));
}

TEST(Dgbsl, NonPositiveOrderTouchesNothing) {
  for (int n : {0, -1}) {
    for (int job : {0, 1}) {
      for (Guard guard : {Guard::After, Guard::Before}) {
        EXPECT_TRUE(call_dgbsl({}, 4, n, 1, 1, {}, {}, job, guard).empty());
      }
    }
  }
}

// Several solves on shared, read-only factors with distinct B arrays.
TEST(Dgbsl, ConcurrentSolvesOnSharedFactors) {
  const int n = 300, ml = 3, mu = 2, lda = 2 * ml + mu + 1;
  Band a(n, ml, mu, lda, 0.0);
  for (int j = 1; j <= n; ++j)
    for (int i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i) a.a(i, j) = i == j ? 10.0 : 1.0 / (i + 2 * j);
  const auto f = call_dgbfa(a.abd, lda, n, ml, mu, Guard::After);
  GuardedArray<double> abd(f.abd, Guard::After);
  GuardedArray<int> ipvt(f.ipvt, Guard::After);
  abd.protect_read_only();
  ipvt.protect_read_only();
  constexpr int kThreads = 8;
  std::vector<std::vector<double>> rhs(kThreads), want(kThreads), got(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < n; ++i) rhs[t].push_back(std::sin(i + 10.0 * t));
    want[t] = rhs[t];
    const int job = t % 2;
    run_dgbsl(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), want[t].data(), &job);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        got[t] = rhs[t];
        const int job = t % 2;
        run_dgbsl(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), got[t].data(), &job);
      }
    });
  }
  for (auto &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(SameBits(got[t], want[t])) << "thread " << t;
}

}  // namespace

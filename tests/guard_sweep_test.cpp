// Every routine with N from -1 to 8 and at random larger N, each array at
// exactly the size its contract gives (IFLAG and D of N-1, ABD of LDA*N,
// IPVT and B of N) against an inaccessible page on one side and then the
// other, every scalar in a read-only page, and the results compared with
// the plain reference.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/reference/reference.hpp"
#include "tests/support/band_calls.hpp"
#include "tests/support/series.hpp"
#include "tests/support/smoothing_calls.hpp"

using namespace varnex_test;

namespace {

// Compares routines with a reference, or with values worked out by formula, while their arrays lie
// against an inaccessible page. The smoothing and band tests take N from orders(), let the
// reference work in place on fresh copies of the input, hand the same input and a guard side to a
// call_ helper, and compare what both leave behind. The band test then feeds the factors to the
// solver. The BLAS test guards its own arrays. Fixed seeds repeat the same cases on each run.
std::vector<int> orders() {
  std::vector<int> n;
  for (int i = -1; i <= 8; ++i) n.push_back(i);
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> larger(9, 700);
  for (int i = 0; i < 12; ++i) n.push_back(larger(rng));
  n.push_back(20000);  // enough work for the call to ask the processor for wider paths
  return n;
}

// The seed also picks the style: the 23 orders use seeds 1 to 23, so each remainder of 7 occurs. N
// of 0 or -1 must give an empty vector here, since -1 cast to size_t would be a huge length.
std::vector<float> reference_input(int n, int seed) {
  std::mt19937 rng(static_cast<unsigned>(seed));
  return n > 0 ? random_series(rng, static_cast<std::size_t>(n), static_cast<Style>(seed % 7)) : std::vector<float>{};
}

TEST(GuardSweep, SmoothingRoutines) {
  int seed = 0;
  for (int n : orders()) {
    SCOPED_TRACE(testing::Message() << "N " << n);
    const auto x = reference_input(n, ++seed);
    const auto steps = static_cast<std::size_t>(n > 1 ? n - 1 : 0);
    const auto len = static_cast<std::size_t>(n > 0 ? n : 0);
    for (Guard guard : {Guard::After, Guard::Before}) {
      for (int maxit : {1, 10}) {
        auto rx = x;
        std::vector<float> rw(len);
        // med3r overwrites W with the series before its last pass, so the reference's W need not
        // start with the fill given to the call.
        varnex_reference::med3r(&n, rx.data(), &maxit, rw.data());
        const auto out = call_med3r(n, x, maxit, guard, kPrefills[1]);
        EXPECT_TRUE(SameBits(out.x, rx));
        EXPECT_TRUE(SameBits(out.w, rw));
      }
      {
        auto rx = x;
        std::vector<float> ry(len), rd(steps);
        std::vector<int> rf(steps);
        varnex_reference::split(&n, rx.data(), ry.data(), rf.data(), rd.data());
        const auto out = call_split(n, x, guard, kPrefills[2]);
        EXPECT_TRUE(SameBits(out.x, rx));
        EXPECT_TRUE(SameBits(out.y, ry));
        EXPECT_TRUE(SameBits(out.iflag, rf));
        EXPECT_TRUE(SameBits(out.d, rd));
      }
      {
        auto rx = x;
        // Hanning leaves the first and last elements of W alone, so both runs must start from the
        // same fill or those ends would differ.
        std::vector<float> rw(len, f32(kPrefills[1].float_bits));
        varnex_reference::hann(&n, rx.data(), rw.data());
        const auto out = call_hann(n, x, guard, kPrefills[1]);
        EXPECT_TRUE(SameBits(out.x, rx, NaNs::AnyPayload));
        EXPECT_TRUE(SameBits(out.w, rw, NaNs::AnyPayload));
      }
      for (int niter : {0, 2}) {
        auto rx = x;
        std::vector<float> rw(len), rd(steps, f32(kPrefills[0].float_bits));
        std::vector<int> rf(steps, kPrefills[0].integer);
        varnex_reference::smooth(&n, rx.data(), &niter, rw.data(), rf.data(), rd.data());
        const auto out = call_smooth(n, x, niter, guard, kPrefills[0]);
        EXPECT_TRUE(SameBits(out.x, rx));
        EXPECT_TRUE(SameBits(out.w, rw, NaNs::AnyPayload));
        EXPECT_TRUE(SameBits(out.iflag, rf));
        EXPECT_TRUE(SameBits(out.d, rd, NaNs::AnyPayload));
      }
    }
  }
  // The median of three with its arguments in read-only pages.
  const ReadOnly<float> a(3), b(-0.0f), c(0.0f);
  // 3 is the largest, so the median is one of two equal zeros, here the earlier, -0. Only the bits
  // tell it from +0.
  EXPECT_EQ(bits(amed3_(a.get(), b.get(), c.get())), 0x80000000u);
}

TEST(GuardSweep, BandRoutines) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int n : orders()) {
    if (n > 2000) continue;  // the band sweep keeps to moderate orders
    for (const auto &[ml, mu] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}, std::pair{0, 3}, std::pair{3, 2},
                                 std::pair{9, 1}}) {
      SCOPED_TRACE(testing::Message() << "N " << n << ", ML " << ml << ", MU " << mu);
      // Above the ML + MU + 1 rows of the band, factoring needs ML more for the fill-in of row
      // exchanges: ML 3 and MU 2 give 9.
      const int lda = 2 * ml + mu + 1;
      std::vector<double> abd(static_cast<std::size_t>(lda) * static_cast<std::size_t>(n > 0 ? n : 0));
      for (auto &v : abd) v = uniform(rng);
      for (Guard guard : {Guard::After, Guard::Before}) {
        auto want_abd = abd;
        std::vector<int> want_ipvt(static_cast<std::size_t>(n > 0 ? n : 0));
        int want_info = -1;
        varnex_reference::dgbfa(want_abd.data(), &lda, &n, &ml, &mu, want_ipvt.data(), &want_info);
        const auto f = call_dgbfa(abd, lda, n, ml, mu, guard);
        // A mismatch ends the test here, because a difference in B below points to the solver only
        // when both factorings agree.
        ASSERT_TRUE(SameBits(f.abd, want_abd));
        ASSERT_EQ(f.ipvt, want_ipvt);
        ASSERT_EQ(f.info, want_info);
        std::vector<double> b(static_cast<std::size_t>(n > 0 ? n : 0));
        for (auto &v : b) v = uniform(rng);
        for (int job : {0, 1}) {
          auto want_b = b;
          varnex_reference::dgbsl(want_abd.data(), &lda, &n, &ml, &mu, want_ipvt.data(), want_b.data(), &job);
          EXPECT_TRUE(SameBits(call_dgbsl(f.abd, lda, n, ml, mu, f.ipvt, b, job, guard), want_b, NaNs::AnyPayload));
        }
      }
    }
  }
}

TEST(GuardSweep, BlasRoutines) {
  for (int n = -1; n <= 8; ++n) {
    for (int inc : {1, 2}) {
      // The last of N elements lies at offset (N-1)*INC, so N 8 with INC 2 takes 15 elements, not
      // 16.
      const auto len = static_cast<std::ptrdiff_t>(n > 0 ? (n - 1) * inc + 1 : 0);
      for (Guard guard : {Guard::After, Guard::Before}) {
        GuardedArray<double> x(len, guard), y(len, guard);
        for (std::size_t i = 0; i < x.size(); ++i) {
          x.data()[i] = 1.0 + static_cast<double>(i);
          y.data()[i] = 0.5 - static_cast<double>(i);
        }
        const ReadOnly<int> rn(n), rinc(inc);
        const ReadOnly<double> da(-2.0);
        double sum = 0;
        for (std::ptrdiff_t i = 0; i < len; i += inc) sum += x.data()[i] * y.data()[i];
        EXPECT_EQ(ddot_(rn.get(), x.data(), rinc.get(), y.data(), rinc.get()), n > 0 ? sum : 0.0);
        // x grows with its offset, so the last element used is the largest. The result counts
        // elements from 1, not offsets: 8 for N 8, even with INC 2.
        EXPECT_EQ(idamax_(rn.get(), x.data(), rinc.get()), n > 0 ? n : 0);
        // daxpy_ must run before dscal_, as the expected y is built from the unscaled x. At offset
        // 2, x is 3 and y is -1.5, so y becomes -7.5 and then x becomes -6.
        daxpy_(rn.get(), da.get(), x.data(), rinc.get(), y.data(), rinc.get());
        dscal_(rn.get(), da.get(), x.data(), rinc.get());
        for (std::ptrdiff_t i = 0; i < len; i += inc) {
          EXPECT_EQ(x.data()[i], -2.0 * (1.0 + static_cast<double>(i)));
          EXPECT_EQ(y.data()[i], (0.5 - static_cast<double>(i)) + -2.0 * (1.0 + static_cast<double>(i)));
        }
      }
    }
  }
}

}  // namespace

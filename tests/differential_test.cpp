// The fast smoothing core against the plain reference, on every instruction
// set this processor has: identical bits in X, W, IFLAG and D. (Which set a
// call picks: dispatch_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "smoothing/routines.hpp"
#include "tests/reference/reference.hpp"
#include "tests/support/bits.hpp"
#include "tests/sets/sets.hpp"
#include "tests/support/rounding.hpp"
#include "tests/support/series.hpp"
#include "tests/support/worked_examples.hpp"

using namespace varnex_test;
namespace sm = varnex::smoothing;

namespace {

// Every table this processor runs, the test-only 64-byte set included.
std::vector<SmoothingSet> available_kernels() { return smoothing_sets(); }

// Runs each routine both ways on the same input and compares every output
// bit for bit. One allowance: where an addition meets two NaNs with
// different payloads, IEEE 754 leaves open which payload the result carries,
// and compilers order the operands of an addition as they please, so the
// sums of hanning (and what is formed from them) match as "any NaN".
void compare_all(const sm::Kernels &k, const std::vector<float> &input, int count) {
  const int n = static_cast<int>(input.size());
  const auto len = input.size();
  const std::size_t steps = len > 0 ? len - 1 : 0;
  const float junk = f32(0x7FA00001);
  {  // running medians, with a pass limit that varies
    const int maxit = count % 12 - 1;
    std::vector<float> x = input, w(len, junk), rx = input, rw(len, -junk);
    sm::med3r(k, len, x.data(), maxit, w.data());
    varnex_reference::med3r(&n, rx.data(), &maxit, rw.data());
    ASSERT_TRUE(SameBits(x, rx)) << "med3r X, MAXIT " << maxit;
    ASSERT_TRUE(SameBits(w, rw)) << "med3r W, MAXIT " << maxit;
  }
  {
    std::vector<float> x = input, y(len, junk), d(steps, junk), rx = input, ry(len), rd(steps);
    std::vector<int> f(steps, 7), rf(steps, -7);
    sm::split(k, len, x.data(), y.data(), f.data(), d.data());
    varnex_reference::split(&n, rx.data(), ry.data(), rf.data(), rd.data());
    ASSERT_TRUE(SameBits(x, rx)) << "split X";
    ASSERT_TRUE(SameBits(y, ry)) << "split Y";
    ASSERT_TRUE(SameBits(f, rf)) << "split IFLAG";
    // D(I) = X(I+1) - X(I) may meet two NaNs: their payload is the
    // processor's and the compiler's choice (IBM Z code differs from x86's).
    ASSERT_TRUE(SameBits(d, rd, NaNs::AnyPayload)) << "split D";
  }
  {
    std::vector<float> x = input, w(len, junk), rx = input, rw(len, junk);
    sm::hann(k, len, x.data(), w.data());
    varnex_reference::hann(&n, rx.data(), rw.data());
    ASSERT_TRUE(SameBits(x, rx, NaNs::AnyPayload)) << "hann X";
    ASSERT_TRUE(SameBits(w, rw, NaNs::AnyPayload)) << "hann W";
  }
  {  // the three hannings of an iteration, in one sweep
    std::vector<float> x = input, w(len, junk), rx = input, rw(len, junk);
    sm::hann_three(k, len, x.data(), w.data());
    for (int pass = 0; pass < 3; ++pass) varnex_reference::hann(&n, rx.data(), rw.data());
    ASSERT_TRUE(SameBits(x, rx, NaNs::AnyPayload)) << "hann three times X";
    ASSERT_TRUE(SameBits(w, rw, NaNs::AnyPayload)) << "hann three times W";
  }
  {
    const int niter = count % 4;
    std::vector<float> x = input, w(len, junk), d(steps, junk), rx = input, rw(len, junk), rd(steps, junk);
    std::vector<int> f(steps, 3), rf(steps, 3);
    sm::smooth(k, len, x.data(), niter, w.data(), f.data(), d.data());
    varnex_reference::smooth(&n, rx.data(), &niter, rw.data(), rf.data(), rd.data());
    ASSERT_TRUE(SameBits(x, rx)) << "smooth X, NITER " << niter;
    ASSERT_TRUE(SameBits(w, rw, NaNs::AnyPayload)) << "smooth W, NITER " << niter;
    ASSERT_TRUE(SameBits(f, rf)) << "smooth IFLAG, NITER " << niter;
    ASSERT_TRUE(SameBits(d, rd, NaNs::AnyPayload)) << "smooth D, NITER " << niter;
  }
}

TEST(FastCore, MatchesTheReferenceOnRandomSeries) {
  for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
    SCOPED_TRACE(set.name);
    std::mt19937 rng(42);
    int count = 0;
    for (int round = 0; round < 40; ++round) {
      for (std::size_t n = 1; n <= 300; ++n) {
        const auto style = static_cast<Style>(count % static_cast<int>(Style::kCount));
        const auto x = random_series(rng, n, style);
        SCOPED_TRACE(testing::Message() << "N " << n << ", style " << static_cast<int>(style) << ", case " << count);
        compare_all(*k, x, count++);
        if (HasFatalFailure()) return;
      }
    }
    for (std::size_t n : {2047u, 2048u, 2049u, 4097u, 20000u, 100003u}) {
      for (int s = 0; s < static_cast<int>(Style::kCount); ++s) {
        SCOPED_TRACE(testing::Message() << "N " << n << ", style " << s);
        compare_all(*k, random_series(rng, n, static_cast<Style>(s)), count++);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The worked examples' series on every set, embedded in longer series so
// that each lies across, or just before or after, the 16-value border (one
// 64-byte vector of floats) and the 2048-value border of the chunks, among
// zeros and among random values, against the reference: so that a vector
// path is judged on the hand-picked bit cases, not only on random luck.
// (The examples alone, with their own results, run on every set through
// the pinned call helpers: set.<name>.*.smoothing_tests.)
std::vector<Series> worked_inputs() {
  std::vector<Series> all;
  for (const auto &c : med3r_cases()) all.push_back(c.x);
  for (const auto &c : split_cases()) all.push_back(c.x);
  for (const auto &c : hann_cases()) all.push_back(c.x);
  for (const auto &c : smooth_cases()) all.push_back(c.x);
  return all;
}

TEST(FastCore, WorkedExamplesAcrossTheVectorBorders) {
  const auto inputs = worked_inputs();
  std::mt19937 rng(5);
  for (const SmoothingSet &set : available_kernels()) {
    SCOPED_TRACE(set.name);
    int count = 0;
    for (std::size_t border : {16u, 2048u}) {
      for (bool random_fill : {false, true}) {
        for (std::size_t e = 0; e < inputs.size(); ++e) {
          const Series &x = inputs[e];
          if (x.empty()) continue;
          for (std::size_t start : {border - x.size(), border - x.size() / 2, border}) {
            Series series = random_fill ? random_series(rng, border + 40, Style::Uniform) : Series(border + 40, 0.0f);
            std::copy(x.begin(), x.end(), series.begin() + static_cast<std::ptrdiff_t>(start));
            SCOPED_TRACE(testing::Message() << "example " << e << " at " << start << " of " << series.size()
                                            << (random_fill ? ", random" : ", zeros") << ", case " << count);
            compare_all(*set.table, series, count++);
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// Where the split's last chunk holds one vector and a few positions, the
// tail must not take a last vector again over positions whose X already
// holds Y: plateaus everywhere, so that Y differs from X near the border,
// at the lengths that leave that tail after one and after two chunks (for
// 16-lane and 8-lane vectors).
TEST(FastCore, SplitTailAfterAShortLastChunk) {
  std::mt19937 rng(11);
  for (const SmoothingSet &set : available_kernels()) {
    SCOPED_TRACE(set.name);
    for (std::size_t n : {2063u, 2064u, 2071u, 2072u, 4111u, 4112u, 4119u, 4120u}) {
      for (int round = 0; round < 40; ++round) {
        const auto x = random_series(rng, n, Style::Plateaus);
        const int len = static_cast<int>(n);
        std::vector<float> sx = x, y(n), d(n - 1), rx = x, ry(n), rd(n - 1);
        std::vector<int> f(n - 1), rf(n - 1);
        sm::split(*set.table, n, sx.data(), y.data(), f.data(), d.data());
        varnex_reference::split(&len, rx.data(), ry.data(), rf.data(), rd.data());
        ASSERT_TRUE(SameBits(sx, rx)) << "N " << n << ", round " << round;
        ASSERT_TRUE(SameBits(y, ry)) << "N " << n << ", round " << round;
      }
    }
  }
}

// Spikes at odd positions, each removed by the first pass, so the first
// change is the sum of the spikes. Most of the sum comes from many spikes;
// the last, small one is stepped float by float until the sequential mean
// change crosses the threshold, finer than the sum in lanes can resolve.
std::vector<float> spikes_at_threshold(std::mt19937 &rng, std::size_t n, int step) {
  const double threshold = static_cast<double>(f32(0x3C23D70A));
  const double target = threshold * static_cast<double>(n);
  std::uniform_real_distribution<float> spike(0.5f, 1.5f);
  std::vector<float> x(n, 0.0f);
  const std::size_t last = n % 2 ? n - 2 : n - 3;
  double sum = 0.0;
  for (std::size_t i = 1; i < last; i += 2) sum += static_cast<double>(x[i] = spike(rng));
  const auto scale = static_cast<float>(target * (1 - 1e-6) / sum);
  for (std::size_t i = 1; i < last; i += 2) x[i] *= scale;
  // The last spike is the last nonzero term: the sequential sum is the sum
  // of the others, then plus it.
  double rest = 0.0;
  for (std::size_t i = 0; i < last; ++i) rest += static_cast<double>(x[i]);
  auto above = [&] { return (rest + static_cast<double>(x[last])) / static_cast<double>(n) > threshold; };
  x[last] = static_cast<float>(target - rest);
  while (x[last] > 0.0f && above()) x[last] = std::nextafter(x[last], 0.0f);
  while (!above()) x[last] = std::nextafter(x[last], kInf);
  // Now the smallest last spike that is above: step 0. Below: step < 0.
  for (int s = 0; s < std::abs(step); ++s) x[last] = std::nextafter(x[last], step < 0 ? 0.0f : kInf);
  return x;
}

TEST(FastCore, SettlingDecisionAtTheThreshold) {
  std::mt19937 rng(7);
  for (std::size_t n : {9u, 64u, 301u, 4099u, 50001u}) {
    for (int step : {-2, -1, 0, 1}) {
      const auto x = spikes_at_threshold(rng, n, step);
      for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
        SCOPED_TRACE(testing::Message() << set.name << ", N " << n << ", step " << step);
        compare_all(*k, x, 11);  // MAXIT 10
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The decision itself, handed a sum in lanes anywhere within the band the
// rounding bound allows: it must agree with the sequential sum every time,
// which near the threshold means forming that sum.
TEST(FastCore, SettlingDecisionAgreesWithTheSequentialSum) {
  std::mt19937 rng(11);
  const double threshold = static_cast<double>(f32(0x3C23D70A));
  int above = 0, below = 0;
  for (std::size_t n : {5u, 301u, 50001u}) {
    for (int step : {-1, 0}) {
      const auto x = spikes_at_threshold(rng, n, step);
      const std::vector<float> w(n, 0.0f);  // |X - W| = X
      double sequential = 0.0;
      for (float t : x) sequential += static_cast<double>(t);
      const bool want = sequential / static_cast<double>(n) > threshold;
      (want ? above : below) += 1;
      // u: the relative error of one operation in the run's rounding mode.
      const double u = run_rounding_mode() == FE_TONEAREST ? 0x1p-53 : 0x1p-52;
      const double band = static_cast<double>(n) * u;
      for (double rel : {-2 * band, -band, -u, 0.0, u, band, 2 * band}) {
        EXPECT_EQ(sm::mean_change_above(sequential * (1 + rel), 0.0, n, x.data(), w.data()), want)
            << "N " << n << ", step " << step << ", relative offset " << rel;
      }
    }
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

// The two edges of the decision, on hand-made changes: a mean change equal
// to the threshold (stop) with a lane sum one rounding above it, which a
// decision without margin would take for "go on"; and a mean change above
// the threshold by less than the margin (go on), which only the sequential
// sum can tell, so that a decision that stops when undecided gets it wrong.
TEST(FastCore, SettlingDecisionAtTheEdgesOfItsMargin) {
  const float t4 = f32(0x3D23D70A);  // exactly 4 times the threshold
  struct Case {
    std::vector<float> x;  // against W = 0: the terms are X
    double lanes_relative;
  };
  const Case cases[] = {
      {{0, t4, 0, 0}, +0x1p-52},
      {{0, t4, 0, 0}, -0x1p-52},
      {{0, t4, 0, 1e-16f}, 0.0},
      {{1e-16f, 0, t4, 0}, +0x1p-52},
      {{0, 0, 0, t4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
  };
  const double threshold = static_cast<double>(f32(0x3C23D70A));
  for (const auto &c : cases) {
    const std::size_t n = c.x.size();
    const std::vector<float> w(n, 0.0f);
    double sequential = 0.0;
    for (float v : c.x) sequential += std::fabs(static_cast<double>(v));
    const bool want = sequential / static_cast<double>(n) > threshold;
    EXPECT_EQ(sm::mean_change_above(sequential * (1 + c.lanes_relative), 0.0, n, c.x.data(), w.data()), want)
        << "N " << n << ", lanes off by " << c.lanes_relative;
  }
  // Both answers occur.
  double first = 0.0, third = 0.0;
  for (float v : cases[0].x) first += static_cast<double>(v);
  for (float v : cases[2].x) third += static_cast<double>(v);
  EXPECT_FALSE(first / 4 > threshold);
  EXPECT_TRUE(third / 4 > threshold);
}

// The vector sets sum the change in float lanes, which err by at most half
// their lanes_bound (the bound is stated twice over): a sum that far off,
// on either side, still gets the sequential sum's answer, and a decision
// that left the bound out of its margin would not (the mean change exactly
// at the threshold, lanes above it).
TEST(FastCore, SettlingDecisionWithinTheFloatLanesBound) {
  const double threshold = static_cast<double>(f32(0x3C23D70A));
  const float t4 = f32(0x3D23D70A);  // exactly 4 times the threshold
  const std::vector<float> at = {0, t4, 0, 0}, zeros(4, 0.0f);
  for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
    if (k->sequential_sum) continue;  // its sum is the sequential one
    SCOPED_TRACE(set.name);
    const double b = k->lanes_bound;
    EXPECT_GT(b, 1e-6);
    EXPECT_LT(b, 1e-3);
    const double s = static_cast<double>(t4);
    for (double rel : {-b / 2, -b / 3, -b / 64, b / 64, b / 3, b / 2}) {
      EXPECT_FALSE(sm::mean_change_above(s * (1 + rel), b, at.size(), at.data(), zeros.data())) << rel;
    }
    // Without the bound the same lanes would say "go on".
    EXPECT_TRUE(sm::mean_change_above(s * (1 + b / 2), 0.0, at.size(), at.data(), zeros.data()));
    // Random changes, the lanes within the bound: always the sequential answer.
    std::mt19937 rng(23);
    for (std::size_t n : {64u, 301u, 4099u}) {
      for (int step : {-1, 0}) {
        const auto x = spikes_at_threshold(rng, n, step);
        const std::vector<float> w(n, 0.0f);
        double sequential = 0.0;
        for (float t : x) sequential += static_cast<double>(t);
        const bool want = sequential / static_cast<double>(n) > threshold;
        for (double rel : {-b / 2, -b / 3, b / 3, b / 2}) {
          EXPECT_EQ(sm::mean_change_above(sequential * (1 + rel), b, n, x.data(), w.data()), want)
              << "N " << n << ", step " << step << ", relative offset " << rel;
        }
      }
    }
  }
}

// What the float lanes actually return stays within the error their set's
// bound allows (half of it, plus the double sums' own), in the run's
// rounding mode: changes of every magnitude, and changes of one magnitude,
// where a directed mode makes each lane's error grow with its count of
// terms (a lane flushed too seldom shows).
TEST(FastCore, FloatLanesErrWithinTheirBound) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-60, 60);
  for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
    if (k->sequential_sum) continue;
    SCOPED_TRACE(set.name);
    for (bool one_magnitude : {false, true}) {
      for (std::size_t n : {1000u, 2049u, 100003u, 1000001u}) {
        // Spikes at odd places, zeros between: a pass removes every spike,
        // so the change is the sum of the spikes.
        std::vector<float> x(n, 0.0f), w(n);
        for (std::size_t i = 1; i + 1 < n; i += 2) {
          x[i] = one_magnitude ? mantissa(rng) : std::ldexp(mantissa(rng), exponent(rng));
        }
        const std::vector<float> before = x;
        const double lanes = k->median_pass(n, x.data(), w.data(), true);
        double sequential = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
          sequential += std::fabs(static_cast<double>(x[i]) - static_cast<double>(w[i]));
        }
        ASSERT_GT(sequential, 0.0);
        const double allowed = k->lanes_bound / 2 + 2.0 * static_cast<double>(n) * 0x1p-52;
        EXPECT_LE(std::fabs(lanes - sequential), allowed * sequential)
            << "N " << n << (one_magnitude ? ", one magnitude" : ", every magnitude");
        EXPECT_TRUE(SameBits(w, before));
      }
    }
  }
}

// The plateau test is strict: a middle step of exactly 1.0E-6 in single
// (0x358637BD) is not flat, the float just below it is, of either sign; at
// a position done one at a time (the first and the last that can be
// marked) and at one inside the vector blocks, on every path.
TEST(FastCore, PlateauThresholdIsStrictEverywhere) {
  constexpr std::size_t n = 40;
  struct Step {
    std::uint32_t bits;
    int want;
  };
  const Step steps[] = {{0x358637BD, 0}, {0x358637BC, 1}, {0xB58637BD, 0}, {0xB58637BC, 1}};
  for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
    for (std::size_t j : {std::size_t{2}, std::size_t{3}, std::size_t{12}, std::size_t{17}, n - 4}) {
      for (const auto &step : steps) {
        SCOPED_TRACE(testing::Message() << set.name << ", position " << j + 1 << ", step " << std::hex
                                        << step.bits);
        // A peak whose middle step is the one tested; flat elsewhere, where
        // zero steps on both sides mark nothing.
        std::vector<float> x(n, -3.0f);
        x[j - 1] = -1.0f;
        x[j] = 0.0f;
        x[j + 1] = f32(step.bits);
        x[j + 2] = -1.0f;
        std::vector<float> y(n), d(n - 1), rx = x, ry(n), rd(n - 1);
        std::vector<int> f(n - 1, 7), rf(n - 1);
        const int len = static_cast<int>(n);
        varnex_reference::split(&len, rx.data(), ry.data(), rf.data(), rd.data());
        sm::split(*k, n, x.data(), y.data(), f.data(), d.data());
        std::vector<int> want(n - 1, 0);
        want[j] = step.want;
        EXPECT_TRUE(SameBits(f, want));
        EXPECT_TRUE(SameBits(rf, want));
        EXPECT_TRUE(SameBits(x, rx));
      }
    }
  }
}

// The median takes a minimum-and-maximum form for vectors without a NaN
// input and without a zero median, and the orderings otherwise: series laid
// out so that whole vectors of each kind pass through every kernel (running
// medians and splitting), signed zeros and NaNs included.
TEST(FastCore, MedianOfEitherFormGivesTheOrderingsBits) {
  std::vector<float> x;
  for (int block = 0; block < 64; ++block) {
    for (int i = 0; i < 8; ++i) {
      const float v = static_cast<float>((block * 37 + i * 11) % 17) + 1;  // positive: the fast form
      switch (block % 4) {
        case 0: x.push_back(v); break;
        case 1: x.push_back(i % 3 == 0 ? (i % 2 ? -0.0f : 0.0f) : v - 9); break;  // zeros of both signs
        case 2: x.push_back(i == 5 ? f32(0x7FC00001) : v); break;                // one NaN
        default: x.push_back(i % 2 ? -v : v); break;                             // medians near zero
      }
    }
  }
  for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
    SCOPED_TRACE(set.name);
    for (int count = 0; count < 12; ++count) compare_all(*k, x, count);
    std::vector<float> plateaus = x;
    for (std::size_t i = 0; i + 1 < plateaus.size(); i += 5) plateaus[i + 1] = plateaus[i];
    compare_all(*k, plateaus, 3);
  }
}

TEST(FastCore, NonFiniteChanges) {
  const std::vector<std::vector<float>> cases = {
      {kInf, 0, 5, 0, 5, 0, 5, 0},            // inf - inf at the end: NaN, passes end
      {0, 5, 0, kInf, 0, 5, 0, 5, 0, 1},       // an infinite spike removed: infinite change
      {0, 5, 0, f32(0x7FC00001), 0, 5, 0, 1},  // NaN in the interior
      {1, 2, 3, 4, 5, 6, 7, -kInf},            // infinite end
  };
  for (const SmoothingSet &set : available_kernels()) {
    const sm::Kernels *k = set.table;
    for (const auto &x : cases) compare_all(*k, x, 11);
    for (const auto &x : cases) {  // the same, inside a long series
      std::vector<float> longer(30000, 1.0f);
      std::copy(x.begin(), x.end(), longer.begin() + 12345);
      compare_all(*k, longer, 11);
    }
  }
}

}  // namespace

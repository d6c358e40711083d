// The compound smoother.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/smoothing_calls.hpp"
#include "tests/support/worked_examples.hpp"

using namespace varnex_test;

namespace {

// Checks the smoother three ways: against stored examples, against the same chain built from the
// separate median, splitting and Hann routines, and on reversed input. Results are compared bit
// for bit, so a rounding difference or a zero of the wrong sign fails. The random inputs come from
// fixed seeds, so a failure can be repeated.
TEST(Smooth, WorkedExamplesBitForBit) {
  for (const auto &c : smooth_cases()) {
    SCOPED_TRACE(c.name);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_smooth(c.x, c.niter, guard, fill);
      EXPECT_TRUE(SameBits(out.x, c.want_x));
      if (c.want_w) {
        EXPECT_TRUE(SameBits(out.w, *c.want_w));
      }
      // IFLAG and D hold one entry per neighbouring pair; size() - 1 would wrap to a huge count
      // for an empty series.
      if (c.niter <= 0) {
        // Without an iteration the splitting never ran: IFLAG and D untouched.
        EXPECT_TRUE(SameBits(out.iflag, std::vector<int>(c.x.size() - 1, fill.integer)));
        EXPECT_TRUE(SameBits(out.d, Series(c.x.size() - 1, f32(fill.float_bits))));
      }
    });
  }
}

// The chain is the composition of the building blocks, work arrays included.
TEST(Smooth, IsTheChainOfItsBuildingBlocks) {
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<float> value(-50, 50);
  for (int n : {3, 4, 7, 12, 40, 101}) {
    for (int niter : {1, 2, 3}) {
      Series x(static_cast<std::size_t>(n));
      std::generate(x.begin(), x.end(), [&] { return value(rng); });
      Series chain = x, w(x.size()), d(x.size() - 1);
      std::vector<int> iflag(x.size() - 1);
      const int ten = 10, one = 1;
      for (int it = 0; it < niter; ++it) {
        run_med3r(&n, chain.data(), &ten, w.data());
        run_split(&n, chain.data(), w.data(), iflag.data(), d.data());
        // The second split works on the series the first one left and reuses the same W, IFLAG and
        // D.
        run_split(&n, chain.data(), w.data(), iflag.data(), d.data());
        for (int h = 0; h < 3; ++h) run_hann(&n, chain.data(), w.data());
      }
      // This closing median, limited to one pass, runs once after all iterations and is the last
      // to get W; IFLAG and D still come from the final split.
      run_med3r(&n, chain.data(), &one, w.data());
      const auto out = call_smooth(x, niter, Guard::After, kPrefills[2]);
      EXPECT_TRUE(SameBits(out.x, chain));
      EXPECT_TRUE(SameBits(out.w, w));
      EXPECT_TRUE(SameBits(out.iflag, iflag));
      EXPECT_TRUE(SameBits(out.d, d));
    }
  }
}

// For a series of small integers every intermediate is exact or rounds
// symmetrically, so smoothing the mirror image gives the mirrored result.
TEST(Smooth, MirrorImageOfSmallIntegers) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(-9, 9);
  for (int trial = 0; trial < 200; ++trial) {
    // Lengths run from 3 to 32 with 1 to 3 iterations: trial 31 gives n = 4 and two iterations.
    const auto n = static_cast<std::size_t>(3 + trial % 30);
    Series x(n);
    std::generate(x.begin(), x.end(), [&] { return static_cast<float>(value(rng)); });
    Series mirror(x.rbegin(), x.rend());
    auto a = call_smooth(x, 1 + trial % 3, Guard::After, kPrefills[0]).x;
    const auto b = call_smooth(mirror, 1 + trial % 3, Guard::After, kPrefills[0]).x;
    std::reverse(a.begin(), a.end());
    EXPECT_TRUE(SameBits(a, b)) << "trial " << trial;
  }
}

}  // namespace

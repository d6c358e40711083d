// N from -1 to 2: what each routine promises there, with every array at its
// exact size against a guard page, so that any access outside it faults.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/smoothing_calls.hpp"

using namespace varnex_test;

namespace {

using Series = std::vector<float>;

// Cuts the pair 3.5, -2 to n elements. For n <= 0 the result is empty, so the arrays have no
// element to touch while the routine is still passed the real n.
Series first(int n) {
  const Series all = {3.5f, -2};
  return n > 0 ? Series(all.begin(), all.begin() + n) : Series{};
}

TEST(SmallN, Med3rCopiesXIntoWAndChangesNothing) {
  for (int n = -1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_med3r(n, first(n), 10, guard, fill);
      EXPECT_TRUE(SameBits(out.x, first(n)));
      EXPECT_TRUE(SameBits(out.w, first(n)));
    });
  }
}

TEST(SmallN, SplitWritesDifferencesFlagsAndY) {
  for (int n = -1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_split(n, first(n), guard, fill);
      EXPECT_TRUE(SameBits(out.x, first(n)));
      EXPECT_TRUE(SameBits(out.y, first(n)));
      // There are n - 1 flags and differences, so only n = 2 has one: -2 - 3.5 = -5.5, with a flag
      // of 0 because the series is too short for a plateau.
      EXPECT_TRUE(SameBits(out.iflag, n == 2 ? std::vector<int>{0} : std::vector<int>{}));
      EXPECT_TRUE(SameBits(out.d, n == 2 ? Series{-5.5f} : Series{}));
    });
  }
}

TEST(SmallN, HannTouchesNothing) {
  for (int n = -1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_hann(n, first(n), guard, fill);
      EXPECT_TRUE(SameBits(out.x, first(n)));
      // The prefill pattern must survive in W at every n here, n = 2 included, since no point has
      // two neighbours.
      EXPECT_TRUE(SameBits(out.w, Series(out.w.size(), f32(fill.float_bits))));
    });
  }
}

TEST(SmallN, SmoothKeepsXAndLeavesWorkAsItsStepsDo) {
  for (int n = -1; n <= 2; ++n) {
    for (int niter : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "N " << n << ", NITER " << niter);
      for_each_setting([&](Guard guard, const Prefill &fill) {
        const auto out = call_smooth(n, first(n), niter, guard, fill);
        EXPECT_TRUE(SameBits(out.x, first(n)));
        // The closing median pass copies X into W, so this holds with NITER = 0 too.
        EXPECT_TRUE(SameBits(out.w, first(n)));
        // The one flag and the one difference are written only if an iteration ran the splitting;
        // otherwise they must still hold the prefill. At n = 1 both arrays are empty, whatever
        // NITER is.
        const bool split_ran = niter > 0 && n == 2;
        EXPECT_TRUE(SameBits(out.iflag, n == 2 ? std::vector<int>{split_ran ? 0 : fill.integer} : std::vector<int>{}));
        EXPECT_TRUE(SameBits(out.d, n == 2 ? Series{split_ran ? -5.5f : f32(fill.float_bits)} : Series{}));
      });
    }
  }
}

}  // namespace

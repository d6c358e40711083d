// Running medians of three.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/smoothing_calls.hpp"
#include "tests/support/worked_examples.hpp"

using namespace varnex_test;

namespace {

TEST(Med3r, WorkedExamplesBitForBit) {
  for (const auto &c : med3r_cases()) {
    SCOPED_TRACE(c.name);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_med3r(c.x, c.maxit, guard, fill);
      EXPECT_TRUE(SameBits(out.x, c.want_x));
      if (c.want_w) {
        EXPECT_TRUE(SameBits(out.w, *c.want_w));
      }
    });
  }
}

TEST(Med3r, MonotoneSeriesKeepsItsInterior) {
  const Series x = {-3, -1, -0.5f, 0, 0, 2, 7, 7, 8, 100};
  const auto out = call_med3r(x, 10, Guard::After, kPrefills[0]);
  EXPECT_TRUE(SameBits(std::vector<float>(out.x.begin() + 1, out.x.end() - 1),
                       std::vector<float>(x.begin() + 1, x.end() - 1)));
  EXPECT_TRUE(SameBits(out.w, x));
}

// Beyond 2^24 values the count in the mean change is no longer a float:
// N = 2^24 + 1 (a float holds 2^24). 167772 isolated spikes of 1 and one of
// 41/256, three apart on zeros, make the first pass's change exactly
// S = 167772 + 41/256, above 0.01f * 2^24 = 167772.15625 but below
// 0.01f * N: the mean is not above the threshold, so with MAXIT = 2 the
// passes stop after one and W, the series before the last pass, is the input.
TEST(Med3r, SettlingCountsEveryValueOfALongSeries) {
  const int n = (1 << 24) + 1, maxit = 2;
  std::vector<float> x(static_cast<std::size_t>(n), 0.0f), w(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < 167772; ++i) x[3 * i + 1] = 1.0f;
  x[3 * 167772 + 1] = 41.0f / 256;
  const std::vector<float> input = x;
  run_med3r(&n, x.data(), &maxit, w.data());
  EXPECT_TRUE(w == input) << "a second pass ran: the count was rounded";
  EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace

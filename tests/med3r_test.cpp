// Running medians of three.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/smoothing_calls.hpp"

using namespace varnex_test;

namespace {

using Series = std::vector<float>;

struct Med3rCase {
  std::string name;
  Series x;
  int maxit;
  Series want_x;
  std::optional<Series> want_w;  // the series before the last pass
};

const float k5e10 = f32(0x3009705F);  // 5.0E-10
const float k004 = f32(0x3D23D70A);   // 0.04f, four times the settling threshold

std::vector<Med3rCase> med3r_cases() {
  return {
      {"spike then settles", {5, 1, 2, 3, 10}, 10, {2, 2, 2, 3, 5}, Series{5, 2, 2, 3, 10}},
      {"one pass although unsettled", {0, 0, 9, 0, 0}, 1, {0, 0, 0, 0, 0}, Series{0, 0, 9, 0, 0}},
      {"alternating, four passes", {0, 1, 0, 1, 0, 1, 0, 1}, 10, {0, 0, 0, 0, 1, 1, 1, 1}, std::nullopt},
      {"alternating, stopped at three", {0, 1, 0, 1, 0, 1, 0, 1}, 3, {0, 0, 0, 0, 1, 1, 1, 1},
       Series{0, 0, 0, 1, 0, 1, 1, 1}},
      {"alternating, one pass", {0, 1, 0, 1, 0, 1, 0, 1}, 1, {0, 0, 1, 0, 1, 0, 1, 1},
       Series{0, 1, 0, 1, 0, 1, 0, 1}},
      {"MAXIT 0 acts as 1", {0, 1, 0, 1, 0, 1, 0, 1}, 0, {0, 0, 1, 0, 1, 0, 1, 1}, Series{0, 1, 0, 1, 0, 1, 0, 1}},
      {"negative MAXIT acts as 1", {0, 1, 0, 1, 0, 1, 0, 1}, -7, {0, 0, 1, 0, 1, 0, 1, 1},
       Series{0, 1, 0, 1, 0, 1, 0, 1}},
      {"outlier in a ramp", {2, 4, 30, 6, 8, 10}, 10, {2, 4, 6, 8, 8, 8}, std::nullopt},
      {"far end extrapolated", {3, 1, 4, 1, 5, 9}, 10, {3, 3, 3, 4, 5, 7}, std::nullopt},
      {"far end pulled in", {1, 2, 3, 4, 10}, 10, {1, 2, 3, 4, 6}, std::nullopt},
      {"straight line", {1, 2, 3, 4, 5, 6, 7}, 10, {1, 2, 3, 4, 5, 6, 7}, Series{1, 2, 3, 4, 5, 6, 7}},
      {"N = 3 spike", {1, 9, 2}, 10, {2, 2, 2}, Series{1, 2, 2}},
      {"N = 3 monotone", {1, 2, 4}, 10, {1, 2, 4}, Series{1, 2, 4}},
      // Mean change 0.04/4 + 5e-10/4 lies above 0x3C23D70A though below decimal 0.01.
      {"just above the threshold", {0, k004, 0, k5e10}, 10, {0, 0, k5e10, k5e10}, Series{0, 0, k5e10, k5e10}},
      // Mean change 0.04/4 equals the threshold exactly: not greater, so one pass.
      {"exactly on the threshold", {0, k004, 0, 0}, 10, {0, 0, 0, 0}, Series{0, k004, 0, 0}},
      // inf - inf is NaN: the passes end after the first.
      {"infinite end", {kInf, 0, 5, 0, 5, 0, 5, 0}, 10, {15, 5, 0, 5, 0, 5, 0, 0}, Series{kInf, 0, 5, 0, 5, 0, 5, 0}},
      {"finite end", {1, 0, 5, 0, 5, 0, 5, 0}, 10, {1, 1, 1, 1, 0, 0, 0, 0}, std::nullopt},
      {"monotone with steep ends", {-100, 1, 2, 3, 4, 50}, 10, {-1, 1, 2, 3, 4, 6}, Series{-100, 1, 2, 3, 4, 50}},
      // The near end is the median of (V, P, E) = (-0, +0, +0): P, so +0.
      {"signed zero at the end", {-0.0f, +0.0f, +0.0f}, 10, {+0.0f, +0.0f, +0.0f}, Series{-0.0f, +0.0f, +0.0f}},
      // A NaN spreads to the medians that see it and ends the passes; W keeps
      // the input's NaN bits, the medians give the quiet NaN.
      {"NaN inside", {1, f32(0xFFC01234), 3, 4, 5}, 10, {kQNaN, kQNaN, kQNaN, 4, kQNaN},
       Series{1, f32(0xFFC01234), 3, 4, 5}},
  };
}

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

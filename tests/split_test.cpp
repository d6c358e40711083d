// Splitting of two-point plateaus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/rounding.hpp"
#include "tests/support/smoothing_calls.hpp"

using namespace varnex_test;

namespace {

using Series = std::vector<float>;
using Flags = std::vector<int>;

struct SplitCase {
  std::string name;
  Series x;
  Series want_x;
  std::optional<Flags> want_flags;
  std::optional<Series> want_d;
};

std::vector<SplitCase> split_cases() {
  const float nan = f32(0x7FC00000);
  const int mode = run_rounding_mode();
  // x - x is -0 when rounding downward, +0 in every other mode.
  const float flat = by_mode(mode, +0.0f, -0.0f, +0.0f, +0.0f);
  return {
      {"peak", {1, 2, 3, 7, 7, 3, 2, 1}, {1, 2, 3, 5, 5, 3, 2, 1}, Flags{0, 0, 0, 1, 0, 0, 0},
       Series{1, 1, 4, flat, -4, -1, -1}},
      {"valley", {5, 4, 3, 0, 0, 3, 4, 5}, {5, 4, 3, 1, 1, 3, 4, 5}, Flags{0, 0, 0, 1, 0, 0, 0}, std::nullopt},
      {"halves from their own sides, peak", {0, 1, 3, 8, 8, 4, 1, 0}, {0, 1, 3, 7, 8, 4, 1, 0}, std::nullopt,
       std::nullopt},
      {"halves from their own sides, valley", {9, 8, 6, 1, 1, 5, 8, 9}, {9, 8, 6, 2, 1, 5, 8, 9}, std::nullopt,
       std::nullopt},
      {"N = 6, only position 3", {1, 2, 5, 5, 2, 1}, {1, 2, 4, 4, 2, 1}, Flags{0, 0, 1, 0, 0}, std::nullopt},
      {"plateau on a slope", {1, 2, 3, 3, 4, 5}, {1, 2, 3, 3, 4, 5}, Flags{0, 0, 0, 0, 0}, std::nullopt},
      {"N = 5 is never split", {1, 2, 7, 7, 2}, {1, 2, 7, 7, 2}, Flags{0, 0, 0, 0}, Series{1, 5, flat, -5}},
      {"step below 1e-6 is flat", {1, 2, 3, 7, 7.0000005f, 3, 2, 1}, {1, 2, 3, 5, 5, 3, 2, 1},
       Flags{0, 0, 0, 1, 0, 0, 0}, std::nullopt},
      {"step above 1e-6 is not", {1, 2, 3, 7, 7.000002f, 3, 2, 1}, {1, 2, 3, 7, 7.000002f, 3, 2, 1},
       Flags{0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"three equal values", {1, 2, 3, 7, 7, 7, 3, 2, 1}, {1, 2, 3, 7, 7, 7, 3, 2, 1}, Flags{0, 0, 0, 0, 0, 0, 0, 0},
       std::nullopt},
      {"two plateaus from the input only", {0, 1, 2, 9, 9, 0, 9, 9, 2, 1, 0}, {0, 1, 2, 4, 0, 0, 0, 4, 2, 1, 0},
       Flags{0, 0, 0, 1, 0, 0, 1, 0, 0, 0}, std::nullopt},
      // Marks at 3 and 4; the later write to Y(4), from the plateau at 4,
      // stands. Y(5) is the median of (3*0 - 2*0, X(5), 0), a zero of E's sign.
      {"overlapping marks",
       {0, f32(0x3F7FFFFF), f32(0x3F800000), f32(0x3F800002), f32(0x3F800001), 0, 0, 0},
       {0, f32(0x3F7FFFFF), f32(0x3F800000), f32(0x3F800001), flat, 0, 0, 0}, Flags{0, 0, 1, 1, 0, 0, 0},
       std::nullopt},
      // Y(3) is the median of (E, V, P) = (3*1 - 2*1.5, -0, 1) and Y(4) that
      // of (3*1 - 2*1.5, +0, 1): E both times, a zero that is -0 when
      // rounding downward.
      {"signed zeros follow (E, V, P)", {1.5f, 1, -0.0f, +0.0f, 1, 1.5f}, {1.5f, 1, flat, flat, 1, 1.5f},
       Flags{0, 0, 1, 0, 0}, Series{-0.5f, -1, +0.0f, 1, 0.5f}},
      {"NaN differences never mark", {1, 2, 3, nan, nan, 3, 2, 1}, {1, 2, 3, nan, nan, 3, 2, 1},
       Flags{0, 0, 0, 0, 0, 0, 0}, Series{1, 1, nan, nan, nan, -1, -1}},
      // D is rounded to single in the run's mode: 2^24 + 1 and 2^24 - 0.5
      // are not representable.
      {"differences rounded to single", {-1, 16777216.0f, 0.5f}, {-1, 16777216.0f, 0.5f}, Flags{0, 0},
       Series{by_mode(mode, 16777216.0f, 16777216.0f, 16777218.0f, 16777216.0f),
              by_mode(mode, -16777216.0f, -16777216.0f, -16777215.0f, -16777215.0f)}},
      {"N = 2", {3, -4}, {3, -4}, Flags{0}, Series{-7}},
      {"N = 1", {3}, {3}, Flags{}, Series{}},
  };
}

TEST(Split, WorkedExamplesBitForBit) {
  for (const auto &c : split_cases()) {
    SCOPED_TRACE(c.name);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_split(c.x, guard, fill);
      EXPECT_TRUE(SameBits(out.x, c.want_x));
      EXPECT_TRUE(SameBits(out.y, c.want_x));
      if (c.want_flags) {
        EXPECT_TRUE(SameBits(out.iflag, *c.want_flags));
      }
      if (c.want_d) {
        EXPECT_TRUE(SameBits(out.d, *c.want_d));
      }
    });
  }
}

}  // namespace

// The worked examples of the smoothing routines: hand-picked series (ties,
// signed zeros, NaN, infinities, values at the settling threshold) with
// the results they must give bit for bit. The routines' own tests check
// them through the call helpers; the differential tests also run every
// kernel set on them embedded in longer series, across the 16-value and
// 2048-value borders of the vector paths.
#ifndef VARNEX_TESTS_WORKED_EXAMPLES_HPP
#define VARNEX_TESTS_WORKED_EXAMPLES_HPP

#include <optional>
#include <string>
#include <vector>

#include "tests/support/bits.hpp"
#include "tests/support/rounding.hpp"

namespace varnex_test {

using Series = std::vector<float>;
using Flags = std::vector<int>;

struct Med3rCase {
  std::string name;
  Series x;
  int maxit;
  Series want_x;
  std::optional<Series> want_w;  // the series before the last pass
};

const float k5e10 = f32(0x3009705F);  // 5.0E-10
const float k004 = f32(0x3D23D70A);   // 0.04f, four times the settling threshold

inline std::vector<Med3rCase> med3r_cases() {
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

struct SplitCase {
  std::string name;
  Series x;
  Series want_x;
  std::optional<Flags> want_flags;
  std::optional<Series> want_d;
};

inline std::vector<SplitCase> split_cases() {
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

struct HannCase {
  std::string name;
  Series x, want;
};

inline std::vector<HannCase> hann_cases() {
  const int mode = run_rounding_mode();
  return {
    {"spike", {0, 0, 4, 0, 0}, {0, 1, 2, 1, 0}},
    {"powers of two", {1, 2, 4, 8, 16}, {1, 2.25f, 4.5f, 9, 16}},
    {"N = 3", {1, 9, 2}, {1, 5.25f, 2}},
    // 2 + 2^-23 + 2^-55 rounds to 2 + 2^-23 in double; a quarter of it is a
    // tie in single that goes to even. A wider sum would give 0x3F000001.
    // Rounding down or toward zero gives 0.5 as well, rounding up 0x3F000001.
    {"summed in double, rounded once", {f32(0x34000000), f32(0x3F800000), f32(0x24000000)},
     {f32(0x34000000), f32(by_mode(mode, 0x3F000000u, 0x3F000000u, 0x3F000001u, 0x3F000000u)), f32(0x24000000)}},
    // The double sum does not overflow where a float one would.
    {"no overflow in the sum", {f32(0x7F7FFFFF), f32(0x7F7FFFFF), f32(0x7F7FFFFF)},
     {f32(0x7F7FFFFF), f32(0x7F7FFFFF), f32(0x7F7FFFFF)}},
    {"straight line", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
    {"signed zeros", {-0.0f, -0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f, -0.0f}},
    {"infinity spreads", {0, kInf, 0, 0}, {0, kInf, kInf, 0}},
  };
}

struct SmoothCase {
  std::string name;
  Series x;
  int niter;
  Series want_x;
  std::optional<Series> want_w;  // the series before the final pass
};

inline std::vector<SmoothCase> smooth_cases() {
  const Series s = {4, 1, 3, 8, 2, 2, 9, 5};
  return {
      {"final pass only", s, 0, {3, 3, 3, 3, 2, 2, 5, 5}, s},
      {"negative NITER acts as 0", s, -3, {3, 3, 3, 3, 2, 2, 5, 5}, s},
      {"one iteration", s, 1, {3, 3, 3.03125f, 3.21875f, 3.6875f, 4.3125f, 4.78125f, 5}, std::nullopt},
      {"two iterations", s, 2,
       {3, 3.0380859375f, 3.14599609375f, 3.3876953125f, 3.77490234375f, 4.23193359375f, 4.65087890625f, 5},
       std::nullopt},
      {"spike", {1, 2, 3, 20, 5, 6, 7}, 1, {1, 2.109375f, 3.328125f, 4.53125f, 5.421875f, 5.859375f, 6},
       std::nullopt},
      {"two-point peak", {0, 1, 3, 8, 8, 4, 1, 0}, 1, {0, 1.65625f, 3.609375f, 5.25f, 5.25f, 4.046875f, 1.953125f, 0},
       Series{0, 1.65625f, 3.609375f, 5.25f, 5.46875f, 4.046875f, 1.953125f, 0}},
      {"powers of two", {1, 2, 4, 8, 16, 32}, 1, {1, 2.765625f, 5.6875f, 11.140625f, 20.15625f, 32}, std::nullopt},
      {"N = 3", {1, 2, 4}, 2, {1, 2.4921875f, 4}, std::nullopt},
      {"symmetric", {1, 2, 5, 5, 2, 1}, 1, {1, 2.171875f, 2.953125f, 2.953125f, 2.171875f, 1}, std::nullopt},
      {"constant", {7, 7, 7, 7, 7}, 3, {7, 7, 7, 7, 7}, Series{7, 7, 7, 7, 7}},
  };
}

}  // namespace varnex_test

#endif

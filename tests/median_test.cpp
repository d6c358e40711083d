// The median of three and the end-value rule.
#include <gtest/gtest.h>

#include <cmath>

#include "smoothing/primitives.hpp"
#include "tests/support/bits.hpp"
#include "tests/support/rounding.hpp"
#include "varnex.h"

using namespace varnex_test;
namespace sm = varnex::smoothing;

namespace {

struct MedianCase {
  float x1, x2, x3, want;
};

const MedianCase kMedianCases[] = {
    // The six orders of 1, 2, 3.
    {1, 2, 3, 2}, {1, 3, 2, 2}, {2, 1, 3, 2}, {2, 3, 1, 2}, {3, 1, 2, 2}, {3, 2, 1, 2},
    // Ties.
    {1, 1, 2, 1}, {2, 1, 1, 1}, {1, 2, 2, 2}, {2, 2, 1, 2}, {5, 5, 5, 5},
    // Which of equal zeros comes back: the last ordering that holds names it.
    {+0.0f, -0.0f, -0.0f, -0.0f}, {-0.0f, +0.0f, -0.0f, +0.0f},
    {-0.0f, +0.0f, 5, -0.0f}, {+0.0f, -0.0f, 5, +0.0f},
    {-0.0f, -0.0f, +0.0f, -0.0f}, {+0.0f, +0.0f, -0.0f, +0.0f},
    {5, -0.0f, +0.0f, -0.0f}, {5, +0.0f, -0.0f, +0.0f},
    // Infinities compare like any other value.
    {-kInf, 5, kInf, 5}, {kInf, kInf, -kInf, kInf}, {-kInf, -kInf, kInf, -kInf},
    // Subnormals.
    {f32(0x00000001), f32(0x80000001), 0, 0},
};

TEST(Amed3, TableOfCasesBitForBit) {
  for (const auto &c : kMedianCases) {
    SCOPED_TRACE(show(c.x1) + ", " + show(c.x2) + ", " + show(c.x3));
    EXPECT_EQ(bits(amed3_(&c.x1, &c.x2, &c.x3)), bits(c.want));
    EXPECT_EQ(bits(sm::median3(c.x1, c.x2, c.x3)), bits(c.want));
  }
}

TEST(Amed3, AnyNaNInAnyPositionGivesTheOneQuietNaN) {
  const float nans[] = {kQNaN, f32(0xFFC00000), f32(0x7F800001), f32(0xFFFFFFFF), std::nanf("7")};
  const float others[][2] = {{1, 1}, {1, 2}, {-kInf, kInf}, {0.0f, -0.0f}};
  for (float nan : nans) {
    for (const auto &o : others) {
      const float args[3][3] = {{nan, o[0], o[1]}, {o[0], nan, o[1]}, {o[0], o[1], nan}};
      for (const auto &a : args) {
        EXPECT_EQ(bits(amed3_(&a[0], &a[1], &a[2])), 0x7FC00000u) << show(nan);
      }
    }
    EXPECT_EQ(bits(amed3_(&nan, &nan, &nan)), 0x7FC00000u);
  }
}

struct EndCase {
  float v, p, q, want_vpe, want_evp;
};

TEST(EndValueRule, ExtrapolatesAndTakesTheMedianInEitherOrder) {
  // x + (-x) is -0 when rounding downward, +0 in every other mode.
  const float cancelled = by_mode(run_rounding_mode(), +0.0f, -0.0f, +0.0f, +0.0f);
  const EndCase cases[] = {
      {10, 1, 2, 1, 1},  // the outlying value is pulled in (E = -1)
      {0, 1, 2, 0, 0},   // V lies between E and P and stays
      {5, 2, 2, 2, 2},
      // Equal zeros: (V, P, E) names P, (E, V, P) names V.
      {-0.0f, +0.0f, +0.0f, +0.0f, -0.0f},
      {+0.0f, -0.0f, -0.0f, -0.0f, +0.0f},
      // E = 3*1 - 2*1.5, a zero, against V = -0: (V, P, E) names V, (E, V, P) names E.
      {-0.0f, 1, 1.5f, -0.0f, cancelled},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(show(c.v) + ", " + show(c.p) + ", " + show(c.q));
    EXPECT_EQ(bits(sm::end_value<sm::EndOrder::VPE>(c.v, c.p, c.q)), bits(c.want_vpe));
    EXPECT_EQ(bits(sm::end_value<sm::EndOrder::EVP>(c.v, c.p, c.q)), bits(c.want_evp));
  }
}

TEST(EndValueRule, ExtrapolationIsFormedInDoubleAndRoundedOnce) {
  // 3P - 2Q with P = 1 + 2^-23, Q = 2^-24: exact in double 3 + 3*2^-23 - 2^-23
  // = 3 + 2^-22, which is representable in single.
  EXPECT_EQ(bits(sm::extrapolate(f32(0x3F800001), f32(0x33800000))), bits(3.0f + f32(0x34800000)));
  // 3*2^127 overflows single but not double: 3*2^127 - 2*2^127 = 2^127.
  EXPECT_EQ(bits(sm::extrapolate(f32(0x7F000000), f32(0x7F000000))), 0x7F000000u);
  // A NaN from inf - inf: E is NaN and so is the median.
  EXPECT_TRUE(std::isnan(sm::extrapolate(kInf, kInf)));
  EXPECT_EQ(bits(sm::end_value<sm::EndOrder::VPE>(1, kInf, kInf)), 0x7FC00000u);
}

}  // namespace

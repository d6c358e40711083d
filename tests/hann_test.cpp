// Hanning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/rounding.hpp"
#include "tests/support/smoothing_calls.hpp"

using namespace varnex_test;

namespace {

using Series = std::vector<float>;

struct HannCase {
  std::string name;
  Series x, want;
};

std::vector<HannCase> hann_cases() {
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

TEST(Hann, WorkedExamplesBitForBit) {
  for (const auto &c : hann_cases()) {
    SCOPED_TRACE(c.name);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_hann(c.x, guard, fill);
      EXPECT_TRUE(SameBits(out.x, c.want));
      // W(2..N-1) hold the new interior; W(1) and W(N) are not touched.
      Series want_w = c.want;
      want_w.front() = want_w.back() = f32(fill.float_bits);
      EXPECT_TRUE(SameBits(out.w, want_w));
    });
  }
}

}  // namespace

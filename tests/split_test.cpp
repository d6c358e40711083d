// Splitting of two-point plateaus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/rounding.hpp"
#include "tests/support/smoothing_calls.hpp"
#include "tests/support/worked_examples.hpp"

using namespace varnex_test;

namespace {

// Runs each worked splitting example under the settings that for_each_setting supplies and
// compares bit for bit; IFLAG and D are checked only where the example states them.
TEST(Split, WorkedExamplesBitForBit) {
  for (const auto &c : split_cases()) {
    SCOPED_TRACE(c.name);
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_split(c.x, guard, fill);
      EXPECT_TRUE(SameBits(out.x, c.want_x));
      // Y must end equal to X, so one expected series serves both.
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

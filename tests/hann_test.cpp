// Hanning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/rounding.hpp"
#include "tests/support/smoothing_calls.hpp"
#include "tests/support/worked_examples.hpp"

using namespace varnex_test;

namespace {

TEST(Hann, WorkedExamplesBitForBit) {
  for (const auto &c : hann_cases()) {
    SCOPED_TRACE(c.name);
    // The same expected bits must come out under each setting, so neither the guard nor the
    // prefill may influence the result.
    for_each_setting([&](Guard guard, const Prefill &fill) {
      const auto out = call_hann(c.x, guard, fill);
      EXPECT_TRUE(SameBits(out.x, c.want));
      // W(2..N-1) hold the new interior; W(1) and W(N) are not touched.
      Series want_w = c.want;
      // The ends must keep the prefill's exact bits; with N = 2 that is all of W. An empty case
      // would break front() and back().
      want_w.front() = want_w.back() = f32(fill.float_bits);
      EXPECT_TRUE(SameBits(out.w, want_w));
    });
  }
}

}  // namespace

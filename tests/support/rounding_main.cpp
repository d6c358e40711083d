// main of every GoogleTest program here: the rounding mode of the run from
// VARNEX_TEST_ROUNDING, set before the first test (threads that the tests
// start inherit it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/rounding.hpp"

namespace varnex_test {
namespace {
int g_mode = FE_TONEAREST;
}
int run_rounding_mode() { return g_mode; }
}  // namespace varnex_test

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  const char *wanted = std::getenv("VARNEX_TEST_ROUNDING");
  if (wanted != nullptr && *wanted != '\0') {
    bool known = false;
    for (const auto &m : varnex_test::all_rounding_modes()) {
      if (std::strcmp(m.name, wanted) == 0) {
        varnex_test::g_mode = m.mode;
        known = true;
      }
    }
    if (!known || std::fesetround(varnex_test::g_mode) != 0) {
      std::fprintf(stderr, "VARNEX_TEST_ROUNDING=%s: not a rounding mode this machine has\n", wanted);
      return 2;
    }
    std::printf("rounding mode: %s\n", wanted);
  }
  return RUN_ALL_TESTS();
}

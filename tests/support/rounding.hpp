// The rounding mode the tests run in. Every test program starts in the mode
// named by VARNEX_TEST_ROUNDING (nearest, downward, upward, towardzero;
// nearest when unset), set by its main before any test, and the suite runs
// once in each: the routines compute in the caller's mode, so every result
// compared against the plain reference, and every worked example, must hold
// in all four.
#ifndef VARNEX_TESTS_ROUNDING_HPP
#define VARNEX_TESTS_ROUNDING_HPP

#include <cfenv>
#include <string>
#include <vector>

namespace varnex_test {

struct RoundingMode {
  int mode;  // FE_TONEAREST, FE_DOWNWARD, FE_UPWARD or FE_TOWARDZERO
  const char *name;
};

inline const std::vector<RoundingMode> &all_rounding_modes() {
  static const std::vector<RoundingMode> modes = {
      {FE_TONEAREST, "nearest"}, {FE_DOWNWARD, "downward"}, {FE_UPWARD, "upward"}, {FE_TOWARDZERO, "towardzero"}};
  return modes;
}

// The mode this run started in (set by the test main).
int run_rounding_mode();

// One expected value for each mode, for the few worked examples whose
// result depends on it.
template <typename T>
T by_mode(int mode, T nearest, T downward, T upward, T towardzero) {
  switch (mode) {
    case FE_DOWNWARD: return downward;
    case FE_UPWARD: return upward;
    case FE_TOWARDZERO: return towardzero;
    default: return nearest;
  }
}

// Sets a mode for one scope and restores the previous one.
class RoundingScope {
 public:
  explicit RoundingScope(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
  ~RoundingScope() { std::fesetround(saved_); }
  RoundingScope(const RoundingScope &) = delete;
  RoundingScope &operator=(const RoundingScope &) = delete;

 private:
  int saved_;
};

}  // namespace varnex_test

#endif

// Random series for differential tests: ties, plateaus, signed zeros, NaNs
// with payloads, infinities, subnormals and arbitrary bit patterns.
#ifndef VARNEX_TESTS_SERIES_HPP
#define VARNEX_TESTS_SERIES_HPP

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/bits.hpp"

namespace varnex_test {

// Builds float arrays from the caller's generator, so with one standard library the same generator
// state, length and style give the same series again. The style picks how random_series fills the
// array, and Specials mixes in values that special_value assembles from bit patterns. A last pass
// flips the sign of some zeros, whatever the style.
enum class Style { Uniform, SmallIntegers, Plateaus, Specials, AnyBits, SmoothNoise, Alternating, kCount };

inline float special_value(std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(0, 11);
  // A payload is never 0 and leaves the quiet bit 0x400000 clear, so 0xFF800000 | payload stays a
  // signalling NaN; payload 0 would give minus infinity.
  std::uniform_int_distribution<std::uint32_t> payload(1, 0x3FFFFF), any;
  switch (pick(rng)) {
    case 0: return f32(0x7FC00000 | payload(rng));  // quiet NaN with payload
    case 1: return f32(0xFF800000 | payload(rng));  // negative signalling NaN
    case 2: return kInf;
    case 3: return -kInf;
    case 4: return 0.0f;
    case 5: return -0.0f;
    case 6: return f32(any(rng) & 0x007FFFFF);       // subnormal
    case 7: return f32((any(rng) & 0x007FFFFF) | 0x80000000);
    case 8: return f32(0x7F7FFFFF);                 // largest finite
    case 9: return f32(0xFF7FFFFF);
    case 10: return f32(0x00800000);                // smallest normal
    default: return f32(any(rng));
  }
}

inline std::vector<float> random_series(std::mt19937 &rng, std::size_t n, Style style) {
  std::vector<float> x(n);
  std::uniform_real_distribution<float> uniform(-100, 100), noise(-1, 1);
  std::uniform_int_distribution<int> small(-3, 3), run(1, 4), chance(0, 19);
  std::uniform_int_distribution<std::uint32_t> any;
  // No increment here, as a plateau writes up to four elements in one pass.
  for (std::size_t i = 0; i < n;) {
    switch (style) {
      case Style::Uniform: x[i++] = uniform(rng); break;
      case Style::SmallIntegers: x[i++] = static_cast<float>(small(rng)); break;
      case Style::Plateaus: {
        const float v = static_cast<float>(small(rng)) * 0.5f;
        for (int r = run(rng); r > 0 && i < n; --r) x[i++] = v;
        break;
      }
      case Style::Specials:
        // Draws 0 to 2 out of 0 to 19 take a special value, about 15% of elements.
        x[i++] = chance(rng) < 3 ? special_value(rng) : static_cast<float>(small(rng));
        break;
      case Style::AnyBits: x[i++] = f32(any(rng)); break;
      case Style::SmoothNoise:
        x[i] = 10.0f * std::sin(static_cast<float>(i) * 0.05f) + noise(rng);
        ++i;
        break;
      case Style::Alternating:
        // Magnitudes run from 1 to 4, never 0, so neighbours always differ in sign, as in -3, 2,
        // -1, 4.
        x[i] = (i % 2 ? 1.0f : -1.0f) * static_cast<float>(run(rng));
        ++i;
        break;
      case Style::kCount: break;
    }
  }
  // A few exact-zero signs flipped, ties of zeros being what the orderings decide.
  for (auto &v : x) {
    // Both zeros equal 0.0f, so flips go either way, one in 20; NaNs compare unequal and keep
    // their bits.
    if (v == 0.0f && chance(rng) == 0) v = -v;
  }
  return x;
}

}  // namespace varnex_test

#endif

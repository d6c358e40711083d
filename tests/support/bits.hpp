// Bit-exact comparison of floating-point results, with failures printed as
// hex bit patterns beside the values.
#ifndef VARNEX_TESTS_BITS_HPP
#define VARNEX_TESTS_BITS_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace varnex_test {

inline float f32(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline double f64(std::uint64_t bits) { return std::bit_cast<double>(bits); }
// Overloaded on the type, so show and same_bits pick the 32-bit or the 64-bit pattern from their
// argument.
inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

inline const float kInf = std::numeric_limits<float>::infinity();
inline const float kQNaN = f32(0x7FC00000);  // the NaN the median of three returns

inline std::string show(float v) {
  char buf[64];
  // %a prints the value exactly in hexadecimal; the pattern beside it tells apart NaNs with
  // different payloads.
  std::snprintf(buf, sizeof buf, "%a [%08X]", static_cast<double>(v), bits(v));
  return buf;
}
inline std::string show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a [%016llX]", v, static_cast<unsigned long long>(bits(v)));
  return buf;
}
inline std::string show(int v) { return std::to_string(v); }

template <typename T>
std::string show_all(std::span<const T> v) {
  std::ostringstream out;
  out << "(";
  for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << show(v[i]);
  out << ")";
  return out.str();
}

template <typename T>
bool same_bits(T a, T b) {
  // Comparing with == would accept +0 for -0 and reject a NaN against itself, so floating-point
  // values are compared as integers.
  if constexpr (std::is_floating_point_v<T>) {
    return bits(a) == bits(b);
  } else {
    return a == b;
  }
}

enum class NaNs { Exact, AnyPayload };

// Passes when both sequences have the same length and identical bits; with
// NaNs::AnyPayload, two NaNs match whatever their payloads.
template <typename T>
::testing::AssertionResult SameBits(std::span<const T> got, std::span<const T> want, NaNs nans = NaNs::Exact) {
  auto same = [&](T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
      // Only a NaN differs from itself. This exception comes before the bit comparison, which
      // would reject differing payloads.
      if (nans == NaNs::AnyPayload && a != a && b != b) return true;
    }
    return same_bits(a, b);
  };
  // With equal sizes, diff == got.size() stands for "no difference found"; a mismatch in the loop
  // replaces it with its 0-based index.
  std::size_t diff = got.size() == want.size() ? got.size() : 0;
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (!same(got[i], want[i])) {
      diff = i;
      break;
    }
  }
  // The sizes are checked again because an empty got against a non-empty want also leaves diff
  // equal to got.size(), namely 0.
  if (diff == got.size() && got.size() == want.size()) return ::testing::AssertionSuccess();
  // Long sequences are shown around the first difference only.
  const std::size_t from = diff > 4 ? diff - 4 : 0;
  // Up to twelve elements are shown, starting four before the difference: diff = 10 gives from =
  // 6, printed as positions 7 to 18. Each end is cut to its own sequence, so the two excerpts may
  // differ in length.
  const std::size_t to_got = std::min(got.size(), from + 12), to_want = std::min(want.size(), from + 12);
  std::ostringstream out;
  out << "\n  sizes " << got.size() << " and " << want.size() << ", first difference at position " << diff + 1
      << "\n  got  [" << from + 1 << "..]: " << show_all(got.subspan(from, to_got - from))
      << "\n  want [" << from + 1 << "..]: " << show_all(want.subspan(from, to_want - from));
  return ::testing::AssertionFailure() << out.str();
}

// Template deduction does not convert a vector to a span, so vectors need this overload, which
// names the span type explicitly.
template <typename T>
::testing::AssertionResult SameBits(const std::vector<T> &got, const std::vector<T> &want, NaNs nans = NaNs::Exact) {
  return SameBits(std::span<const T>(got), std::span<const T>(want), nans);
}

}  // namespace varnex_test

#endif

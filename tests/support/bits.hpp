// Bit-exact comparison of floating-point results, with failures printed as
// hex bit patterns beside the values.
#ifndef VARNEX_TESTS_BITS_HPP
#define VARNEX_TESTS_BITS_HPP

#include <gtest/gtest.h>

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
inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

inline const float kInf = std::numeric_limits<float>::infinity();
inline const float kQNaN = f32(0x7FC00000);  // the NaN the median of three returns

inline std::string show(float v) {
  char buf[64];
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
  if constexpr (std::is_floating_point_v<T>) {
    return bits(a) == bits(b);
  } else {
    return a == b;
  }
}

// Passes when both sequences have the same length and identical bits.
template <typename T>
::testing::AssertionResult SameBits(std::span<const T> got, std::span<const T> want) {
  bool ok = got.size() == want.size();
  for (std::size_t i = 0; ok && i < got.size(); ++i) ok = same_bits(got[i], want[i]);
  if (ok) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "\n  got:  " << show_all(got) << "\n  want: " << show_all(want);
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (!same_bits(got[i], want[i])) {
      out << "\n  first difference at position " << i + 1;
      break;
    }
  }
  return ::testing::AssertionFailure() << out.str();
}

template <typename T>
::testing::AssertionResult SameBits(const std::vector<T> &got, const std::vector<T> &want) {
  return SameBits(std::span<const T>(got), std::span<const T>(want));
}

}  // namespace varnex_test

#endif

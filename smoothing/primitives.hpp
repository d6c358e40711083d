// Primitives shared by the smoothing routines: the median of three, the
// end-value rule and the fixed constants, each defined once.
#ifndef VARNEX_SMOOTHING_PRIMITIVES_HPP
#define VARNEX_SMOOTHING_PRIMITIVES_HPP

#include <bit>
#include <cstddef>
#include <cstdint>

namespace varnex::smoothing {

// Everything here has internal linkage: the kernels are compiled once per
// instruction set, and a shared inline copy could be merged by the linker
// into one built for a wider instruction set than the caller checked for.
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

// Constants by bit pattern: the NaN must be exactly this one (0/0 gives the
// "default NaN" 0xFFC00000 on x86), and the thresholds are the float values,
// a little off their decimal names.
inline constexpr float kMedianNaN = std::bit_cast<float>(std::uint32_t{0x7FC00000});
inline constexpr float kSettleThreshold = std::bit_cast<float>(std::uint32_t{0x3C23D70A});  // 0.01f
inline constexpr float kPlateauThreshold = std::bit_cast<float>(std::uint32_t{0x358637BD}); // 1.0e-6f

inline constexpr double wide(float v) noexcept { return static_cast<double>(v); }

// The last of the six orderings that holds decides; each test uses <=, so
// with ties several hold and the order fixes which equal input (and so which
// signed zero) comes back. No ordering holds when an input is NaN.
inline float median3(float x1, float x2, float x3) noexcept {
  float r = kMedianNaN;
  if (x1 <= x2 && x2 <= x3) r = x2;
  if (x1 <= x3 && x3 <= x2) r = x3;
  if (x2 <= x3 && x3 <= x1) r = x3;
  if (x2 <= x1 && x1 <= x3) r = x1;
  if (x3 <= x1 && x1 <= x2) r = x1;
  if (x3 <= x2 && x2 <= x1) r = x2;
  return r;
}

// The median by minimum and maximum, as the vector kernels take it: exact
// where no input is NaN and the median is not zero (the one thing the
// orderings decide beyond the value is the sign of a zero), and free of the
// orderings' branches, which random data mispredicts half the time.
inline float median3_by_min_max(float x1, float x2, float x3) noexcept {
  const float lo = x1 < x2 ? x1 : x2, hi = x1 > x2 ? x1 : x2;
  const float hi3 = hi < x3 ? hi : x3;
  const float m = lo > hi3 ? lo : hi3;
  // x != x: a NaN test.
  const bool unsure = (x1 != x1) | (x2 != x2) | (x3 != x3) | (m == 0.0f);  // NOLINT(misc-redundant-expression)
  return __builtin_expect(unsure, 0) ? median3(x1, x2, x3) : m;
}

// Hanning: the centre weighted twice, ((C + C) + L) + R, times 0.25, in
// double (a float's double, or lanes of them, where T is a vector of
// doubles); the caller rounds it to single.
template <typename T>
inline T hanning(T left, T centre, T right) noexcept {
  return (((centre + centre) + left) + right) * 0.25;
}

// Straight-line extrapolation from Q through P one step further, 3P - 2Q,
// evaluated in double as 3P + (-2)Q and rounded to single.
inline float extrapolate(float p, float q) noexcept {
  return static_cast<float>(3.0 * wide(p) + -2.0 * wide(q));
}

// End-value rule: V re-estimated from one side as the median of V, its
// neighbour P and the extrapolation E. The running medians hand the median
// (V, P, E), the splitting (E, V, P); the order decides only the sign of a
// zero result, but that is part of the contract.
enum class EndOrder { VPE, EVP };

template <EndOrder order>
inline float end_value(float v, float p, float q) noexcept {
  const float e = extrapolate(p, q);
  if constexpr (order == EndOrder::VPE) {
    return median3(v, p, e);
  } else {
    return median3(e, v, p);
  }
}

// Splitting, with positions 0-based: D(j) = X(j+1) - X(j); a plateau is
// marked at 2 <= j <= N-4; Y(j) is the left re-estimate L(j) where j is
// marked, else the right re-estimate R(j) where j-1 is marked (the earlier
// write, from the mark at j-1, is overwritten by the one from the mark at j),
// else X(j). X then takes Y.
//
// D is formed in single precision: the difference of two floats rounded once
// to single equals the double difference rounded to single (double carries
// more than twice the bits, so the double rounding is innocuous), signed
// zeros, infinities and NaNs included. The plateau test's product of two
// floats is exact in double, so its sign is the sign pattern of the factors:
// negative exactly when both are nonzero, not NaN, and of opposite signs.
// The tests are combined without branches: on raw data the signs are random.
inline bool opposite(float a, float b) noexcept { return ((a < 0.0f) & (b > 0.0f)) | ((a > 0.0f) & (b < 0.0f)); }

inline bool marked_at(std::size_t n, const float *x, std::size_t j) noexcept {
  if (j < 2 || j + 4 > n) return false;
  const float before = x[j] - x[j - 1], here = x[j + 1] - x[j], after = x[j + 2] - x[j + 1];
  return (__builtin_fabsf(here) < kPlateauThreshold) & opposite(before, after);
}

// The splitting at positions from .. to - 1, from the input X: D(j),
// IFLAG(j) and Y(j), the mark at j - 1 carried from one position to the
// next.
inline void split_range(std::size_t n, const float *x, float *y, int *iflag, float *d, std::size_t from,
                        std::size_t to) noexcept {
  bool marked_before = from > 0 && marked_at(n, x, from - 1);
  for (std::size_t j = from; j < to; ++j) {
    const bool here = marked_at(n, x, j);
    if (j + 1 < n) {
      d[j] = x[j + 1] - x[j];
      iflag[j] = here ? 1 : 0;
    }
    if (__builtin_expect(here, 0)) {
      y[j] = end_value<EndOrder::EVP>(x[j], x[j - 1], x[j - 2]);
    } else if (__builtin_expect(marked_before, 0)) {
      y[j] = end_value<EndOrder::EVP>(x[j], x[j + 1], x[j + 2]);
    } else {
      y[j] = x[j];
    }
    marked_before = here;
  }
}

}  // namespace
}  // namespace varnex::smoothing

#endif

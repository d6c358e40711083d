// Primitives shared by the smoothing routines: the median of three, the
// end-value rule and the fixed constants, each defined once.
#ifndef VARNEX_SMOOTHING_PRIMITIVES_HPP
#define VARNEX_SMOOTHING_PRIMITIVES_HPP

#include <bit>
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

}  // namespace
}  // namespace varnex::smoothing

#endif

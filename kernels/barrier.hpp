// The value unchanged, but opaque to the optimiser. Compilers that assume
// rounding to nearest turn -(1/x) into (-1)/x and b - 0 into b, which differ
// under directed rounding (by an ulp, and in the sign of a zero), and GCC
// 12's SLP vectoriser at -O3 drops the rounding of (double)(float)v;
// -frounding-math forbids the first, but not every compiler honours it for
// every target, so the expressions at risk pass through here. Costs no
// instruction: the value stays in its register.
#ifndef VARNEX_KERNELS_BARRIER_HPP
#define VARNEX_KERNELS_BARRIER_HPP

namespace varnex::kernels {
// Internal linkage: the kernels are compiled once per instruction set, and
// a shared inline copy could be merged by the linker into one built for a
// wider set than the caller checked for.
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

template <typename T>
inline T opaque(T v) noexcept {
#if defined(__SSE2_MATH__)
  __asm__("" : "+x"(v));
#elif defined(__aarch64__)
  __asm__("" : "+w"(v));
#else
  __asm__("" : "+m"(v));
#endif
  return v;
}

}  // namespace
}  // namespace varnex::kernels

#endif

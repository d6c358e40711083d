#include "smoothing/kernels.hpp"

namespace varnex::smoothing {

// The processor's features as libgcc recorded them when the library was
// loaded (cpuid and XCR0 read once by libgcc's own start-up code, linked in
// statically): a few loads per call, no cpuid, which a hypervisor may trap
// at microseconds a time, and no symbol of a recent C library. AVX2 counts
// only where the operating system saves the YMM registers; before that
// record is filled (a call from a start-up routine that runs ahead of the
// library's own) every feature reads as absent and the baseline serves.
Isa widest_isa() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return Isa::kAvx2;
  return __builtin_cpu_supports("sse4.1") ? Isa::kSse41 : Isa::kBaseline;
#else
  return Isa::kBaseline;
#endif
}

const Kernels &kernels_for(Isa isa) noexcept {
  if (isa == Isa::kShort) return short_kernels();
#if defined(__x86_64__) || defined(__i386__)
  if (isa == Isa::kAvx2) return avx2_kernels();
  if (isa == Isa::kSse41) return sse41_kernels();
#endif
  (void)isa;
  return baseline_kernels();
}

const Kernels &widest_kernels() noexcept { return kernels_for(widest_isa()); }

}  // namespace varnex::smoothing

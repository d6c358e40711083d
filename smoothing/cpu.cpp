#include "smoothing/kernels.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace varnex::smoothing {

namespace {

// Below this much work (values times sweeps) the baseline kernels serve:
// asking the processor costs about 4 us where a hypervisor traps cpuid, and
// the wider paths save about 0.5 ns per value and sweep.
constexpr std::size_t kDispatchWork = 16384;

#if defined(__x86_64__) || defined(__i386__)
// XCR0 through xgetbv, written out so that no -mxsave is needed.
unsigned long long enabled_state() {
  unsigned int lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<unsigned long long>(hi) << 32) | lo;
}
#endif

}  // namespace

Isa widest_isa() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return Isa::kBaseline;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  // AVX2 needs the processor's flag and the operating system saving the
  // wide registers (OSXSAVE, then XMM and YMM state enabled in XCR0).
  const bool os_saves_ymm = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (enabled_state() & 0x6) == 0x6;
  if (os_saves_ymm && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0) {
    return Isa::kAvx2;
  }
  return sse41 ? Isa::kSse41 : Isa::kBaseline;
#else
  return Isa::kBaseline;
#endif
}

const Kernels &kernels_for(Isa isa) noexcept {
#if defined(__x86_64__) || defined(__i386__)
  if (isa == Isa::kAvx2) return avx2_kernels();
  if (isa == Isa::kSse41) return sse41_kernels();
#endif
  (void)isa;
  return baseline_kernels();
}

const Kernels &kernels_for_work(std::size_t n, std::size_t sweeps) noexcept {
  const bool worth_asking = sweeps > 0 && n >= kDispatchWork / sweeps;
  return worth_asking ? kernels_for(widest_isa()) : baseline_kernels();
}

}  // namespace varnex::smoothing

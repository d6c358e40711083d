#include "smoothing/kernels.hpp"

#if defined(__GLIBC__)
#include <features.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
#if defined(__clang__) && !defined(_Bool)
// The header is C; GCC's C++ <stdbool.h> defines this name, Clang's does not.
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#endif
#include <sys/platform/x86.h>
#define VARNEX_ASKS_GLIBC 1
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace varnex::smoothing {

#if (defined(__x86_64__) || defined(__i386__)) && !defined(VARNEX_ASKS_GLIBC)
namespace {
// XCR0 through xgetbv, written out so that no -mxsave is needed.
unsigned long long enabled_state() {
  unsigned int lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<unsigned long long>(hi) << 32) | lo;
}
}  // namespace
#endif

// glibc (2.33 and later) hands out what its dynamic loader found at process
// start: the processor's features that the operating system enables, a few
// loads with no cpuid, so every call can ask. Elsewhere cpuid is asked,
// which a hypervisor may trap (microseconds).
Isa widest_isa() noexcept {
#if defined(VARNEX_ASKS_GLIBC)
  if (CPU_FEATURE_ACTIVE(AVX2)) return Isa::kAvx2;
  return CPU_FEATURE_ACTIVE(SSE4_1) ? Isa::kSse41 : Isa::kBaseline;
#elif defined(__x86_64__) || defined(__i386__)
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

const Kernels &widest_kernels() noexcept {
#if defined(VARNEX_ASKS_GLIBC)
  return kernels_for(widest_isa());
#else
  return baseline_kernels();  // asking costs more than short calls gain
#endif
}

}  // namespace varnex::smoothing

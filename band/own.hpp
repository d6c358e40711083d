// The band pair on the library's own kernels (x86-64), one copy per
// instruction set, and the choice between them, made at every call.
#ifndef VARNEX_BAND_OWN_HPP
#define VARNEX_BAND_OWN_HPP

#if defined(__GLIBC__)
#include <features.h>
#endif
#if defined(__x86_64__) && defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
#if defined(__clang__) && !defined(_Bool)
// The header is C; GCC's C++ <stdbool.h> defines this name, Clang's does not.
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#endif
#include <sys/platform/x86.h>
#define VARNEX_BAND_ASKS_GLIBC 1
#endif

namespace varnex::band {

void factor_baseline(double *abd, int lda, int order, int lower, int upper, int *ipvt, int *info);
void solve_baseline(const double *abd, int lda, int order, int lower, int upper, const int *ipvt, double *b,
                    int job);
void factor_avx2(double *abd, int lda, int order, int lower, int upper, int *ipvt, int *info);
void solve_avx2(const double *abd, int lda, int order, int lower, int upper, const int *ipvt, double *b, int job);

// AVX2 in use by this process: glibc's reading of the processor and the
// operating system, made by the dynamic loader at start-up (a few loads,
// no cpuid). Without that C library the baseline serves.
inline bool avx2_active() noexcept {
#if defined(VARNEX_BAND_ASKS_GLIBC)
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return false;
#endif
}

}  // namespace varnex::band

#endif

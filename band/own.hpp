// The band pair on the library's own kernels (x86-64), one copy per
// instruction set, and the choice between them, made at every call.
#ifndef VARNEX_BAND_OWN_HPP
#define VARNEX_BAND_OWN_HPP

namespace varnex::band {

void factor_baseline(double *abd, int lda, int order, int lower, int upper, int *ipvt, int *info);
void solve_baseline(const double *abd, int lda, int order, int lower, int upper, const int *ipvt, double *b,
                    int job);
void factor_avx2(double *abd, int lda, int order, int lower, int upper, int *ipvt, int *info);
void solve_avx2(const double *abd, int lda, int order, int lower, int upper, const int *ipvt, double *b, int job);

// AVX2 in use by this process: the processor's flag and the operating
// system's saving of the YMM registers, as libgcc read them once at load
// time (a few loads per call, no cpuid, nothing from a recent C library).
inline bool avx2_active() noexcept {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

}  // namespace varnex::band

#endif

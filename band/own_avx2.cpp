// The band pair on the library's own kernels for processors with AVX2: this
// file is compiled with -mavx2, and its code runs only after the check in
// band/own.hpp.
#include "band/algorithm.hpp"
#include "band/own.hpp"
#define VARNEX_BAND_VECTOR_BYTES 32
#include "band/own_kernels.hpp"

namespace varnex::band {

// Narrow bands get copies with ML fixed, so that the short loops unroll.
void factor_avx2(double *abd, int lda, int order, int lower, int upper, int *ipvt, int *info) {
  switch (lower) {
    case 1: return factor<OwnKernels, 1>(abd, lda, order, lower, upper, ipvt, info);
    case 2: return factor<OwnKernels, 2>(abd, lda, order, lower, upper, ipvt, info);
    case 3: return factor<OwnKernels, 3>(abd, lda, order, lower, upper, ipvt, info);
    case 4: return factor<OwnKernels, 4>(abd, lda, order, lower, upper, ipvt, info);
    case 5: return factor<OwnKernels, 5>(abd, lda, order, lower, upper, ipvt, info);
    case 6: return factor<OwnKernels, 6>(abd, lda, order, lower, upper, ipvt, info);
    case 7: return factor<OwnKernels, 7>(abd, lda, order, lower, upper, ipvt, info);
    case 8: return factor<OwnKernels, 8>(abd, lda, order, lower, upper, ipvt, info);
    default: return factor<OwnKernels>(abd, lda, order, lower, upper, ipvt, info);
  }
}

void solve_avx2(const double *abd, int lda, int order, int lower, int upper, const int *ipvt, double *b,
                int job) {
  switch (lower) {
    case 1: return solve<OwnKernels, 1>(abd, lda, order, lower, upper, ipvt, b, job);
    case 2: return solve<OwnKernels, 2>(abd, lda, order, lower, upper, ipvt, b, job);
    case 3: return solve<OwnKernels, 3>(abd, lda, order, lower, upper, ipvt, b, job);
    case 4: return solve<OwnKernels, 4>(abd, lda, order, lower, upper, ipvt, b, job);
    case 5: return solve<OwnKernels, 5>(abd, lda, order, lower, upper, ipvt, b, job);
    case 6: return solve<OwnKernels, 6>(abd, lda, order, lower, upper, ipvt, b, job);
    case 7: return solve<OwnKernels, 7>(abd, lda, order, lower, upper, ipvt, b, job);
    case 8: return solve<OwnKernels, 8>(abd, lda, order, lower, upper, ipvt, b, job);
    default: return solve<OwnKernels>(abd, lda, order, lower, upper, ipvt, b, job);
  }
}

}  // namespace varnex::band

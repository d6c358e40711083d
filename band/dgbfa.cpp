#include "band/algorithm.hpp"
#include "band/band_storage.hpp"
#include "band/blas_calls.hpp"
#include "band/own.hpp"
#include "include/varnex.h"

using namespace varnex::band;

extern "C" void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                       int *ipvt, int *info) {
  const int order = *n;
  // With no columns there is no IPVT(N) to set and no ABD(M, N) to test.
  if (order <= 0) {
    *info = 0;
    return;
  }
  // Storage that cannot hold the band would be read and written outside
  // ABD: refused, with nothing touched.
  if (const int error = band_argument_error(*lda, *ml, *mu); error != 0) {
    *info = error;
    return;
  }
#if defined(VARNEX_BAND_OWN_KERNELS)
  if (avx2_active()) {
    factor_avx2(abd, *lda, order, *ml, *mu, ipvt, info);
  } else {
    factor_baseline(abd, *lda, order, *ml, *mu, ipvt, info);
  }
#else
  factor<BlasCalls>(abd, *lda, order, *ml, *mu, ipvt, info);
#endif
}

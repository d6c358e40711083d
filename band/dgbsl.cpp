#include <limits>

#include "band/algorithm.hpp"
#include "band/band_storage.hpp"
#include "band/blas_calls.hpp"
#include "band/own.hpp"
#include "include/varnex.h"

using namespace varnex::band;

extern "C" void dgbsl_(const double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                       const int *ipvt, double *b, const int *job) {
  const int order = *n;
  if (order <= 0) return;
  // Storage that cannot hold the band: no factors to read. B becomes NaN,
  // so that the refusal cannot pass for a solution.
  if (band_argument_error(*lda, *ml, *mu) != 0) {
    for (int i = 0; i < order; ++i) b[i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
#if defined(VARNEX_BAND_OWN_KERNELS)
  if (avx2_active()) {
    solve_avx2(abd, *lda, order, *ml, *mu, ipvt, b, *job);
  } else {
    solve_baseline(abd, *lda, order, *ml, *mu, ipvt, b, *job);
  }
#else
  solve<BlasCalls>(abd, *lda, order, *ml, *mu, ipvt, b, *job);
#endif
}

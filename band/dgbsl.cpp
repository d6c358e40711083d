/*
 * Overwrites b with the solution from dgbfa_'s factors and pivots, of the transposed system when
 * job is nonzero.
 */
#include "band/kernels.hpp"
#include "include/varnex.h"

extern "C" void dgbsl_(const double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                       const int *ipvt, double *b, const int *job) {
  using namespace varnex;
  band::solve_call(band::kernels_for(kernels::chosen_set()), abd, lda, n, ml, mu, ipvt, b, job);
}

/*
 * Factors a band matrix in place, handing the caller's pointers on unread to kernels looked up
 * each call.
 */
#include "band/kernels.hpp"
#include "include/varnex.h"

extern "C" void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu, int *ipvt,
                       int *info) {
  using namespace varnex;
  band::factor_call(band::kernels_for(kernels::chosen_set()), abd, lda, n, ml, mu, ipvt, info);
}

// The four vector operations of the band pair as calls of the embedded BLAS
// (the library's own daxpy_, ddot_, dscal_ and idamax_, bound inside it).
#ifndef VARNEX_BAND_BLAS_CALLS_HPP
#define VARNEX_BAND_BLAS_CALLS_HPP

#include "band/band_storage.hpp"
#include "include/varnex.h"

namespace varnex::band {

// The length hints of the own kernels mean nothing here.
struct BlasCalls {
  static constexpr int kColumnsAtOnce = 1;
  static int pivot(int count, const double *x) { return idamax_(&count, x, &kUnitStride); }
  static void scale(int count, double t, double *x) { dscal_(&count, &t, x, &kUnitStride); }
  template <int>
  static void update(int count, double t, const double *x, double *y) {
    daxpy_(&count, &t, x, &kUnitStride, y, &kUnitStride);
  }
  template <int>
  static double dot(int count, const double *x, const double *y) {
    return ddot_(&count, x, &kUnitStride, y, &kUnitStride);
  }
};

}  // namespace varnex::band

#endif

/*
 * Runs one splitting pass over X, with kernels picked by length.
 */
#include <cstddef>

#include "include/varnex.h"
#include "smoothing/routines.hpp"

namespace varnex::smoothing {

void split(const Kernels &k, std::size_t n, float *x, float *y, int *iflag, float *d) {
  // A single value has no difference, so IFLAG and D stay unwritten.
  if (n == 1) {
    y[0] = x[0];
    return;
  }
  k.split_pass(n, x, y, iflag, d);
}

}  // namespace varnex::smoothing

extern "C" void split_(const int *n, float *x, float *y, int *iflag, float *d) {
  // Must precede the cast, which turns negative N into a huge length.
  if (*n <= 0) return;
  const auto len = static_cast<std::size_t>(*n);
  varnex::smoothing::split(varnex::smoothing::kernels_for_length(len), len, x, y, iflag, d);
}

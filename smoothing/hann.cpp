/*
 * Smooths a series in place through a kernel table; two or fewer values have no interior and stay
 * untouched.
 */
#include <cstddef>

#include "include/varnex.h"
#include "smoothing/routines.hpp"

namespace varnex::smoothing {

void hann(const Kernels &k, std::size_t n, float *x, float *w) {
  if (n <= 2) return;
  k.hann_pass(n, x, w);
}

void hann_three(const Kernels &k, std::size_t n, float *x, float *w) {
  if (n <= 2) return;
  k.hann3_pass(n, x, w);
}

}  // namespace varnex::smoothing

// N is tested while still signed, since a negative one cast to size_t would become huge.
extern "C" void hann_(const int *n, float *x, float *w) {
  if (*n <= 2) return;
  const auto len = static_cast<std::size_t>(*n);
  varnex::smoothing::hann(varnex::smoothing::kernels_for_length(len), len, x, w);
}

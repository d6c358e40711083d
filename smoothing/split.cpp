#include <cstddef>

#include "include/varnex.h"
#include "smoothing/primitives.hpp"
#include "smoothing/routines.hpp"

namespace varnex::smoothing {

void split(const Kernels &k, std::size_t n, float *x, float *y, int *iflag, float *d) {
  if (n == 1) {
    y[0] = x[0];
    return;
  }
  // D, IFLAG and Y = X in one sweep; without a mark X is already the result.
  if (k.split_scan(n, x, y, iflag, d) == 0) return;
  // Every re-estimate reads X only, so they never see one another; where two
  // marks overlap, the later write to Y(K+1) stands. Marks lie in 2..N-4.
  for (std::size_t i = 2; i + 3 < n; ++i) {
    if (iflag[i] != 1) continue;
    y[i] = end_value<EndOrder::EVP>(x[i], x[i - 1], x[i - 2]);
    y[i + 1] = end_value<EndOrder::EVP>(x[i + 1], x[i + 2], x[i + 3]);
  }
  // X := Y, where Y differs from X.
  for (std::size_t i = 2; i + 3 < n; ++i) {
    if (iflag[i] != 1) continue;
    x[i] = y[i];
    x[i + 1] = y[i + 1];
  }
}

}  // namespace varnex::smoothing

extern "C" void split_(const int *n, float *x, float *y, int *iflag, float *d) {
  if (*n <= 0) return;
  const auto len = static_cast<std::size_t>(*n);
  varnex::smoothing::split(varnex::smoothing::kernels_for_length(len), len, x, y, iflag, d);
}

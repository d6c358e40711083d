#include <cstddef>

#include "include/varnex.h"
#include "smoothing/routines.hpp"

namespace varnex::smoothing {

namespace {
constexpr int kIterationPasses = 10;
constexpr int kFinalPasses = 1;
}  // namespace

void smooth(const Kernels &k, std::size_t n, float *x, int niter, float *w, int *iflag, float *d) {
  for (int it = 0; it < niter; ++it) {
    med3r(k, n, x, kIterationPasses, w);
    split(k, n, x, w, iflag, d);
    split(k, n, x, w, iflag, d);
    hann_three(k, n, x, w);
  }
  med3r(k, n, x, kFinalPasses, w);
}

}  // namespace varnex::smoothing

extern "C" void smooth_(const int *n, float *x, const int *niter, float *w, int *iflag, float *d) {
  if (*n <= 0) return;
  const auto len = static_cast<std::size_t>(*n);
  // NITER is read once, at the start; the kernels are chosen once per call.
  const int niter_value = *niter;
  varnex::smoothing::smooth(varnex::smoothing::kernels_for_length(len), len, x, niter_value, w, iflag, d);
}

#include "include/varnex.h"

namespace {
// Pass limits handed by address, as every argument is; read-only storage.
constexpr int kIterationPasses = 10;
constexpr int kFinalPasses = 1;
}  // namespace

extern "C" void smooth_(const int *n, float *x, const int *niter, float *w, int *iflag, float *d) {
  const int iterations = *niter;
  for (int it = 0; it < iterations; ++it) {
    med3r_(n, x, &kIterationPasses, w);
    split_(n, x, w, iflag, d);
    split_(n, x, w, iflag, d);
    hann_(n, x, w);
    hann_(n, x, w);
    hann_(n, x, w);
  }
  med3r_(n, x, &kFinalPasses, w);
}

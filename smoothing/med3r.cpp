#include <cmath>
#include <cstddef>
#include <cstring>

#include "include/varnex.h"
#include "smoothing/primitives.hpp"

namespace {

using namespace varnex::smoothing;

// One pass: W := X, then X(2..N-1) := medians of W. Returns the sum of
// |X(I) - W(I)| over the whole series, added in increasing I in double.
double median_pass(std::size_t n, float *x, float *w) {
  std::memcpy(w, x, n * sizeof(float));
  for (std::size_t i = 1; i + 1 < n; ++i) x[i] = median3(w[i - 1], w[i], w[i + 1]);
  double change = 0.0;
  for (std::size_t i = 0; i < n; ++i) change += std::fabs(wide(x[i]) - wide(w[i]));
  return change;
}

}  // namespace

extern "C" void med3r_(const int *n, float *x, const int *maxit, float *w) {
  const int count = *n;
  if (count <= 0) return;
  const auto len = static_cast<std::size_t>(count);
  if (count < 3) {
    // No interior to smooth and no three values for the end-value rule.
    std::memcpy(w, x, len * sizeof(float));
    return;
  }
  const int limit = *maxit < 1 ? 1 : *maxit;
  const double threshold = wide(kSettleThreshold);
  for (int passes = 0;;) {
    const double change = median_pass(len, x, w);
    // A NaN mean change compares false and ends the passes.
    if (!(change / static_cast<double>(count) > threshold)) break;
    if (++passes >= limit) break;
  }
  x[0] = end_value<EndOrder::VPE>(x[0], x[1], x[2]);
  x[len - 1] = end_value<EndOrder::VPE>(x[len - 1], x[len - 2], x[len - 3]);
}

#include <cmath>
#include <cstddef>
#include <cstring>

#include "include/varnex.h"
#include "smoothing/primitives.hpp"

using namespace varnex::smoothing;

extern "C" void split_(const int *n, float *x, float *y, int *iflag, float *d) {
  const int count = *n;
  if (count <= 0) return;
  const auto len = static_cast<std::size_t>(count);
  if (len >= 2) {
    for (std::size_t i = 0; i + 1 < len; ++i) d[i] = static_cast<float>(wide(x[i + 1]) - wide(x[i]));
    for (std::size_t i = 0; i + 1 < len; ++i) iflag[i] = 0;
  }
  // Plateaus can only be marked at positions 3..N-3 (0-based 2..N-4): the
  // re-estimate needs two values beyond each side. The product of two floats
  // is exact in double, so its sign is the true one; NaN never marks.
  const double flat = wide(kPlateauThreshold);
  for (std::size_t i = 2; i + 3 < len; ++i) {
    if (std::fabs(wide(d[i])) < flat && wide(d[i - 1]) * wide(d[i + 1]) < 0.0) iflag[i] = 1;
  }
  std::memcpy(y, x, len * sizeof(float));
  // Every re-estimate reads X only, so they never see one another; where two
  // marks overlap, the later write to Y(K+1) stands.
  for (std::size_t k = 2; k + 3 < len; ++k) {
    if (iflag[k] != 1) continue;
    y[k] = end_value<EndOrder::EVP>(x[k], x[k - 1], x[k - 2]);
    y[k + 1] = end_value<EndOrder::EVP>(x[k + 1], x[k + 2], x[k + 3]);
  }
  std::memcpy(x, y, len * sizeof(float));
}

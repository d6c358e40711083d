#include <cstddef>

#include "include/varnex.h"
#include "smoothing/primitives.hpp"

using varnex::smoothing::wide;

extern "C" void hann_(const int *n, float *x, float *w) {
  const int count = *n;
  if (count <= 2) return;
  const auto len = static_cast<std::size_t>(count);
  // The sum of four floats is exact in double only in the common case; the
  // order of additions is part of the contract, and the only rounding to
  // single is the store.
  for (std::size_t i = 1; i + 1 < len; ++i) {
    w[i] = static_cast<float>((((wide(x[i]) + wide(x[i])) + wide(x[i - 1])) + wide(x[i + 1])) * 0.25);
  }
  for (std::size_t i = 1; i + 1 < len; ++i) x[i] = w[i];
}

#include <cmath>
#include <cstddef>
#include <cstring>

#include "include/varnex.h"
#include "smoothing/primitives.hpp"
#include "smoothing/routines.hpp"

namespace varnex::smoothing {

// The passes stop unless fl(S/N) > threshold, with S the change summed in
// increasing I. The kernels add the same terms in parallel lanes instead (P),
// and the sequential sum is formed only when P cannot decide.
//
// Both are sums of the same n non-negative terms in some order, computed in
// the caller's rounding mode. Each operation then errs by a relative u at
// most, u = 2^-53 rounding to nearest and u = 2^-52 in the directed modes,
// so each sum lies within a relative gamma = (n-1)u/(1-(n-1)u) of the exact
// sum (the terms are differences of floats, never subnormal in double, so
// the standard model holds). Hence S lies in [P(1-gamma)/(1+gamma),
// P(1+gamma)/(1-gamma)], and with margin m = 8n * 2^-53 = 4n * 2^-52 the
// computed bounds lo = P - P*m and hi = P + P*m enclose it even after their
// own roundings in any mode: that needs m(1-u^2) >= u + 2 gamma, and m is
// at least 4n u where u + 2 gamma is about (2n-1) u for any int N (n u is
// at most 2^-21). Rounded division is
// monotone in every mode: fl(lo/N) > threshold proves the passes go on,
// fl(hi/N) <= threshold proves they stop. Non-finite P: a NaN term makes P
// and S NaN (stop); an infinite term and no NaN makes both infinite (go on);
// finite terms cannot overflow.
bool mean_change_above(double lanes, std::size_t n, const float *x, const float *w) {
  const double threshold = wide(kSettleThreshold);
  // From a signed type: compilers convert unsigned 64-bit integers by a
  // subtraction whose rounding follows the mode.
  const double count = static_cast<double>(static_cast<long long>(n));
  if (std::isnan(lanes)) return false;
  if (std::isinf(lanes)) return true;
  const double margin = 8.0 * count * 0x1p-53;
  if ((lanes - lanes * margin) / count > threshold) return true;
  if (!((lanes + lanes * margin) / count > threshold)) return false;
  double change = 0.0;
  for (std::size_t i = 0; i < n; ++i) change += std::fabs(wide(x[i]) - wide(w[i]));
  return change / count > threshold;
}

void med3r(const Kernels &k, std::size_t n, float *x, int maxit, float *w) {
  if (n < 3) {
    // No interior to smooth and no three values for the end-value rule.
    std::memcpy(w, x, n * sizeof(float));
    return;
  }
  const int limit = maxit < 1 ? 1 : maxit;
  for (int passes = 0;;) {
    // On the last allowed pass the passes stop whatever the change: no sum.
    const bool decides = passes + 1 < limit;
    const double lanes = k.median_pass(n, x, w, decides);
    if (!decides) break;
    if (k.isa == Isa::kShort) {
      // The sequential sum itself: fl(S/N) > threshold decides.
      const double count = static_cast<double>(static_cast<long long>(n));
      if (!(lanes / count > wide(kSettleThreshold))) break;
    } else if (!mean_change_above(lanes, n, x, w)) {
      break;
    }
    ++passes;
  }
  x[0] = end_value<EndOrder::VPE>(x[0], x[1], x[2]);
  x[n - 1] = end_value<EndOrder::VPE>(x[n - 1], x[n - 2], x[n - 3]);
}

}  // namespace varnex::smoothing

extern "C" void med3r_(const int *n, float *x, const int *maxit, float *w) {
  if (*n <= 0) return;
  const auto len = static_cast<std::size_t>(*n);
  varnex::smoothing::med3r(varnex::smoothing::kernels_for_length(len), len, x, *maxit, w);
}

#include <cmath>
#include <cstddef>
#include <cstring>

#include "include/varnex.h"
#include "smoothing/primitives.hpp"
#include "smoothing/routines.hpp"

namespace varnex::smoothing {

// The passes stop unless fl(S/N) > threshold, with S the change summed in
// increasing I in double. The kernels add the same terms otherwise (P),
// and the sequential sum is formed only when P cannot decide.
//
// Both are sums of the same n non-negative terms, computed in the caller's
// rounding mode; T below is their exact sum. Each double operation errs by
// a relative u at most, u = 2^-53 rounding to nearest and u = 2^-52 in the
// directed modes (a term is a difference of two floats, never subnormal in
// double, so the standard model holds), so S lies within a relative
// gamma = (n-1)u/(1-(n-1)u) of T, and so does a P summed in double.
//
// The vector kernels sum in single precision instead: each term
// fl(|X - W|) in float (relative error v, v = 2^-24 or 2^-23 in the
// directed modes; a difference that underflows is exact, so there is no
// absolute error), added into a float lane that holds at most K terms
// before it is flushed, exactly, into the double sum (relative error
// (K-1)v/(1-(K-1)v) again, an addition that underflows being exact too).
// The float part thus errs by at most (1+v)(1+(K-1)v/(1-(K-1)v)) - 1,
// below (K+1)v relatively; each set states twice that as lanes_bound,
// 2(K+1)2^-23 >= 2(K+1)v.
//
// With margin m = lanes_bound + 8n * 2^-53 (at least lanes_bound + 4nu),
// the computed bounds lo = P - P*m and hi = P + P*m enclose S even after
// their own roundings in any mode: S/P lies within about 2 gamma plus the
// float part's error, both at most half of what m allows. Rounded division
// is monotone in every mode: fl(lo/N) > threshold proves the passes go on,
// fl(hi/N) <= threshold proves they stop.
//
// Non-finite P: a NaN term makes P and S NaN (stop); an infinite term and
// no NaN makes both infinite (go on). A float term or lane can also
// overflow where S stays finite, but only where the exact value it rounds
// exceeds the largest float, about 3.4e38: then S is at least about that,
// and S/N, with N below 2^31, far above the threshold (go on) all the same.
// Finite double terms cannot overflow their sum.
bool mean_change_above(double lanes, double lanes_bound, std::size_t n, const float *x, const float *w) {
  const double threshold = wide(kSettleThreshold);
  // From a signed type: compilers convert unsigned 64-bit integers by a
  // subtraction whose rounding follows the mode.
  const double count = static_cast<double>(static_cast<long long>(n));
  if (std::isnan(lanes)) return false;
  if (std::isinf(lanes)) return true;
  const double margin = lanes_bound + 8.0 * count * 0x1p-53;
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
    if (k.sequential_sum) {
      // The sequential sum itself: fl(S/N) > threshold decides.
      const double count = static_cast<double>(static_cast<long long>(n));
      if (!(lanes / count > wide(kSettleThreshold))) break;
    } else if (!mean_change_above(lanes, k.lanes_bound, n, x, w)) {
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

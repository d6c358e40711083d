// The rules that every kind of factorization step shares (the generic
// steps, the four-column groups and panels, the narrow steps in registers
// and element by element), each written once.
#ifndef VARNEX_BAND_STEP_RULES_HPP
#define VARNEX_BAND_STEP_RULES_HPP

#include "band/band_storage.hpp"
#include "kernels/barrier.hpp"

namespace varnex::band {
// Internal linkage: compiled for the instruction set of each file that
// includes it, never merged with another file's copy.
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

// idamax_'s choice, 0-based: the first largest magnitude of x[0..count-1],
// comparing strictly from |x[0]| on, so that a NaN is never chosen after
// the first place and a NaN in the first place stays chosen. As selects,
// not branches: their outcome is random on random matrices.
inline int first_largest(int count, const double *x) noexcept {
  int index = 0;
  double largest = __builtin_fabs(x[0]);
  for (int i = 1; i < count; ++i) {
    const double v = __builtin_fabs(x[i]);
    const bool above = v > largest;
    index = above ? i : index;
    largest = above ? v : largest;
  }
  return index;
}

// A zero pivot (+0 or -0) is recorded and ends its step; a NaN pivot goes on.
inline bool zero_pivot(double pivot) noexcept { return pivot == 0.0; }

// The multipliers are entry * (-(1/pivot)): one division, negated after it
// (not (-1)/pivot, which rounds the other way under directed rounding),
// then a scaling, which a factor of exactly 1 skips, as dscal_ does.
inline double multiplier_factor(double pivot) noexcept { return -kernels::opaque(1.0 / pivot); }

// JU, the last column that the steps so far reach: MU + IPVT(K) at most N,
// formed in 64 bits, since MU may be close to the largest int.
template <typename I>
inline I reach(I ju, I mu, I pivot_row, I n) noexcept {
  const long long to = static_cast<long long>(mu) + static_cast<long long>(pivot_row);
  return to < static_cast<long long>(n) ? max_of(ju, I(to)) : n;
}

// After the last step: IPVT(N) = N, a zero U(N, N) recorded, and INFO the
// last zero pivot's column (0 for none).
template <typename I>
inline void finish(double last_diagonal, I n, I last_zero, int *ipvt, int *info) noexcept {
  ipvt[n - 1] = static_cast<int>(n);
  *info = static_cast<int>(zero_pivot(last_diagonal) ? n : last_zero);
}

}  // namespace
}  // namespace varnex::band

#endif

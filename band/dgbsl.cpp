#include <limits>

#include "band/band_storage.hpp"
#include "include/varnex.h"

using namespace varnex::band;

namespace {

// The interchanges and eliminations of dgbfa_ applied to b, in its order:
// for each step, the exchange of B(K) and B(IPVT(K)), then B(K+1..K+LM) +=
// T * ABD(M+1..M+LM, K), the stored multipliers carrying their sign.
void apply_eliminations(const Columns<const double> &a, int n, int ml, int m, const int *ipvt, double *b) {
  for (int k = 1; k <= n - 1; ++k) {
    const int lm = min_of(ml, n - k);
    const int l = ipvt[k - 1];
    const double t = b[l - 1];
    if (l != k) {
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
    if (t != 0.0) daxpy_(&lm, &t, a.at(m + 1, k), &kUnitStride, &b[k], &kUnitStride);
  }
}

// U x = y, column by column from the last.
void back_substitute(const Columns<const double> &a, int n, int m, double *b) {
  for (int k = n; k >= 1; --k) {
    b[k - 1] /= a(m, k);
    const int lm = min_of(k, m) - 1;
    const double t = -b[k - 1];
    if (lm > 0 && t != 0.0) daxpy_(&lm, &t, a.at(m - lm, k), &kUnitStride, &b[k - 1 - lm], &kUnitStride);
  }
}

// U' y = b, from the first column, by dot products with the part of y found.
void forward_substitute_transposed(const Columns<const double> &a, int n, int m, double *b) {
  for (int k = 1; k <= n; ++k) {
    const int lm = min_of(k, m) - 1;
    // T = +0 with no elements, and the subtraction is made all the same:
    // (+0) - (+0) is -0 when rounding downward.
    const double t =
        lm > 0 ? ddot_(&lm, a.at(m - lm, k), &kUnitStride, &b[k - 1 - lm], &kUnitStride) : kept_apart(0.0);
    b[k - 1] = (b[k - 1] - t) / a(m, k);
  }
}

// The transposed eliminations and the interchanges, in reverse order; in each
// step the update comes before the exchange.
void undo_eliminations_transposed(const Columns<const double> &a, int n, int ml, int m, const int *ipvt,
                                  double *b) {
  for (int k = n - 1; k >= 1; --k) {
    const int lm = min_of(ml, n - k);
    b[k - 1] += ddot_(&lm, a.at(m + 1, k), &kUnitStride, &b[k], &kUnitStride);
    const int l = ipvt[k - 1];
    if (l != k) {
      const double t = b[l - 1];
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
  }
}

}  // namespace

extern "C" void dgbsl_(const double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                       const int *ipvt, double *b, const int *job) {
  const int order = *n;
  if (order <= 0) return;
  const int lower = *ml;
  // Storage that cannot hold the band: no factors to read. B becomes NaN,
  // so that the refusal cannot pass for a solution.
  if (band_argument_error(*lda, lower, *mu) != 0) {
    for (int i = 0; i < order; ++i) b[i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const int m = lower + *mu + 1;  // <= LDA, so no overflow
  const Columns<const double> a(abd, *lda);
  const bool eliminations = lower != 0 && order >= 2;
  if (*job == 0) {
    if (eliminations) apply_eliminations(a, order, lower, m, ipvt, b);
    back_substitute(a, order, m, b);
  } else {
    forward_substitute_transposed(a, order, m, b);
    if (eliminations) undo_eliminations_transposed(a, order, lower, m, ipvt, b);
  }
}

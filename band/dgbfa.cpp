#include "band/band_storage.hpp"
#include "include/varnex.h"

using namespace varnex::band;

extern "C" void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                       int *ipvt, int *info) {
  const int order = *n;
  const int lower = *ml;
  const int upper = *mu;
  // With no columns there is no IPVT(N) to set and no ABD(M, N) to test.
  if (order <= 0) {
    *info = 0;
    return;
  }
  // Storage that cannot hold the band would be read and written outside
  // ABD: refused, with nothing touched.
  if (const int error = band_argument_error(*lda, lower, upper); error != 0) {
    *info = error;
    return;
  }
  const Columns<double> a(abd, *lda);
  int last_zero = 0;
  const int m = lower + upper + 1;  // <= LDA, so no overflow

  // Fill-in slots of the first columns that stand for rows of A.
  for (int jz = upper + 2; jz <= min_of(order, m) - 1; ++jz) {
    for (int r = m + 1 - jz; r <= lower; ++r) a(r, jz) = 0.0;
  }
  int jz = min_of(order, m) - 1;
  int ju = 0;

  for (int k = 1; k <= order - 1; ++k) {
    // Fill-in column that this step's interchanges may reach first.
    ++jz;
    if (jz <= order) {
      for (int r = 1; r <= lower; ++r) a(r, jz) = 0.0;
    }

    int lm = min_of(lower, order - k);
    const int candidates = lm + 1;
    int l = idamax_(&candidates, a.at(m, k), &kUnitStride) + m - 1;
    const int pivot_row = l + k - m;
    ipvt[k - 1] = pivot_row;
    if (a(l, k) == 0.0) {  // +0 and -0; a NaN pivot goes on
      last_zero = k;
      continue;
    }
    if (l != m) {
      const double t = a(l, k);
      a(l, k) = a(m, k);
      a(m, k) = t;
    }
    // Multipliers as entry * (-(1/pivot)): one division, negated after it
    // (not (-1)/pivot, which rounds the other way under directed rounding),
    // then a scaling.
    const double t = -kept_apart(1.0 / a(m, k));
    if (lm > 0) dscal_(&lm, &t, a.at(m + 1, k), &kUnitStride);

    // MU + IPVT(K) in 64 bits: MU may be close to the largest int.
    const long long reach = static_cast<long long>(upper) + pivot_row;
    ju = reach < order ? max_of(ju, static_cast<int>(reach)) : order;
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      --l;
      --mm;
      const double s = a(l, j);
      if (l != mm) {
        a(l, j) = a(mm, j);
        a(mm, j) = s;
      }
      // daxpy_ leaves DY alone for a zero DA, even against infinite or NaN
      // multipliers; skipping the call keeps exactly that.
      if (lm > 0 && s != 0.0) daxpy_(&lm, &s, a.at(m + 1, k), &kUnitStride, a.at(mm + 1, j), &kUnitStride);
    }
  }
  ipvt[order - 1] = order;
  if (a(m, order) == 0.0) last_zero = order;
  *info = last_zero;
}

#include "band/band_storage.hpp"
#include "include/varnex.h"

using namespace varnex::band;

extern "C" void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                       int *ipvt, int *info) {
  const int order = *n;
  const int lower = *ml;
  const int upper = *mu;
  const Columns<double> a(abd, *lda);
  int last_zero = 0;
  // With no columns there is no IPVT(N) to set and no ABD(M, N) to test.
  if (order <= 0) {
    *info = 0;
    return;
  }
  const int m = lower + upper + 1;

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
    // Multipliers as entry * (-1/pivot): one division, then a scaling.
    const double t = -1.0 / a(m, k);
    if (lm > 0) dscal_(&lm, &t, a.at(m + 1, k), &kUnitStride);

    ju = min_of(max_of(ju, upper + pivot_row), order);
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

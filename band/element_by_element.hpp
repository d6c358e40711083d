// The band steps for ML = 3 to 8, where the selects of the steps in
// registers cost more than carrying a column saves: in memory, but element
// by element, each interchange without a branch on the rows. Included by
// the files of the library's own kernel sets.
#ifndef VARNEX_BAND_ELEMENT_BY_ELEMENT_HPP
#define VARNEX_BAND_ELEMENT_BY_ELEMENT_HPP

#include "band/band_storage.hpp"
#include "band/columns.hpp"
#include "band/step_rules.hpp"

namespace varnex::band {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

// The factorization for ML = L from 3 to 8, where the window's selects
// cost more than carrying the pivot column saves: in memory, but element
// by element (an opaque factor keeps the compilers from vectorising the
// loops). A column's rows move by one from step to step, so the vector
// loads of the next step would straddle this step's vector stores, which
// the processor cannot forward; and a branch on the interchange is
// mispredicted on random matrices. Each column of a step with all L rows
// below the diagonal is loaded whole, exchanged by selects and stored
// whole (0.67-0.85x the time of exchanging in memory first on AMD Zen 5);
// the last steps exchange in memory.
template <int L, class I = int>
void factor_element_by_element(double *abd, I lda, I n, I mu, int *ipvt, int *info) {
  static_assert(L >= 1 && L <= 8);
  const I ml = L;
  const Columns<double> a(abd, lda);
  I last_zero = 0;
  const I m = ml + mu + 1;  // <= LDA, so no overflow
  FillIn<I> fill_in(a, n, ml, mu);
  I ju = 0;
  for (I k = 1; k <= n - 1; ++k) {
    fill_in.before_step(k);
    const int lm = static_cast<int>(min_of(ml, n - k));
    double *column = a.at(m, k);
    const int index = first_largest(lm + 1, column);
    ipvt[k - 1] = static_cast<int>(k + index);
    const double pivot = column[index];
    if (zero_pivot(pivot)) {
      last_zero = k;
      continue;
    }
    const double t = multiplier_factor(pivot);
    ju = reach(ju, mu, k + index, n);
    if (lm == L) {
      // The whole step with each column's rows loaded before anything is
      // stored into it, the exchange made as selects and the column
      // stored at once: a store to the pivot row, whose place is known
      // late, ahead of the loads of the same column would have them issued
      // too early and replayed whenever it proves to be one of theirs.
      double x[static_cast<unsigned>(L) + 1] = {};  // the pivot column, then the multipliers
      for (int i = 0; i <= L; ++i) x[i] = column[i];
      const double first = x[0];
      for (int i = 1; i <= L; ++i) x[i] = i == index ? first : x[i];
      x[0] = pivot;
      if (t != 1.0) {
        for (int i = 1; i <= L; ++i) x[i] = kernels::opaque(t) * x[i];
      }
      for (int i = 0; i <= L; ++i) column[i] = x[i];
      // j stops at JU, which may be N: no step past it.
      for (I j = k + 1; j <= ju; ++j) {
        double *top = a.at(m - (j - k), j);  // row K of A in column J
        double v[static_cast<unsigned>(L) + 1] = {};
        for (int i = 0; i <= L; ++i) v[i] = top[i];
        const double s = top[index], row_k = v[0];
        for (int i = 1; i <= L; ++i) v[i] = i == index ? row_k : v[i];
        v[0] = s;
        // None for s = 0, as daxpy_ leaves DY alone for a zero DA.
        if (s != 0.0) {
          for (int i = 1; i <= L; ++i) v[i] = v[i] + kernels::opaque(s) * x[i];
        }
        for (int i = 0; i <= L; ++i) top[i] = v[i];
        if (j == ju) break;
      }
      continue;
    }
    // The last steps, with fewer than L rows below the diagonal.
    column[index] = column[0];
    column[0] = pivot;
    if (t != 1.0) {
      for (int i = 1; i <= lm; ++i) column[i] = kernels::opaque(t) * column[i];
    }
    for (I j = k + 1; j <= ju; ++j) {
      double *top = a.at(m - (j - k), j);  // row K of A in column J
      const double s = top[index];
      top[index] = top[0];
      top[0] = s;
      if (s != 0.0) {
        for (int i = 1; i <= lm; ++i) top[i] = top[i] + kernels::opaque(s) * column[i];
      }
      if (j == ju) break;
    }
  }
  finish(a(m, n), n, last_zero, ipvt, info);
}

// The eliminations for ML = L above 2, where the window's selects cost
// more than they save: in memory, but element by element, and the
// interchange as two loads and two stores whatever the rows (a branch on
// them is mispredicted on random matrices). Each step's section of B is
// the last one's moved by a row, so the wider loads of a vector loop would
// straddle the last step's stores, which the processor cannot forward:
// kernels::opaque(t) keeps the compilers from vectorising the loop.
template <int L, class I>
void apply_eliminations_element_by_element(const Columns<const double> &a, I n, I m, const int *ipvt, double *b) {
  for (I k = 1; k <= n - 1; ++k) {
    const int lm = static_cast<int>(min_of(I(L), n - k));
    const I l = I(ipvt[k - 1]);
    const double t = b[l - 1];
    b[l - 1] = b[k - 1];
    b[k - 1] = t;
    if (t != 0.0) {
      const double *x = a.at(m + 1, k);
      for (int i = 0; i < lm; ++i) b[k + i] = b[k + i] + kernels::opaque(t) * x[i];
    }
  }
}

}  // namespace
}  // namespace varnex::band

#endif

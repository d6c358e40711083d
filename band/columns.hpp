// The steps of the band pair in columns, written once over the four vector
// operations they use: K::pivot (idamax_), K::scale (dscal_), K::update
// (daxpy_) and K::dot (ddot_), each on contiguous sections of one column.
// Instantiated with the embedded BLAS itself (band/blas_calls.hpp, the blas
// set on every processor) and, on x86-64, with the library's own vector
// loops (band/own_kernels.hpp), which give the same bits and also update
// four columns at once, in panels from ML = 48.
// The arguments have been checked: N >= 1 and storage that holds the band.
// Every index expression stays within int for every such shape, however
// close ML, MU, LDA or N are to INT_MAX: M = ML + MU + 1 <= LDA, and M + 1
// is formed only where ML >= 1 (then M <= LDA - ML); a row offset L - M or
// a column count is taken before it meets another large term.
#ifndef VARNEX_BAND_COLUMNS_HPP
#define VARNEX_BAND_COLUMNS_HPP

#include "band/band_storage.hpp"
#include "band/step_rules.hpp"

namespace varnex::band {
// Internal linkage: each instantiation is compiled for the instruction set
// of its own file and must never be merged with another file's copy.
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

// Out of cache, the hardware prefetcher does not keep ahead of the columns
// that enter the factorization's window (one every step, LDA doubles apart)
// or that the solve reaches next: they are asked for about kPrefetchBytes
// ahead, a column at a time. A prefetch reads nothing into a register and
// changes no value. Narrow bands (columns under kPrefetchMinBytes), which
// the hardware streams well, get none, and neither do columns too long to
// stay in cache until used (over kPrefetchMaxBytes) or a factorization
// without sub-diagonals (whose steps update nothing).
inline constexpr long long kPrefetchBytes = 4096;
inline constexpr long long kPrefetchMinBytes = 192;
inline constexpr long long kPrefetchMaxBytes = 65536;

// Columns ahead to prefetch when each column holds rows doubles that the
// algorithm touches, or 0 for none.
inline int prefetch_columns(long long rows) noexcept {
  const long long column = rows * static_cast<long long>(sizeof(double));
  if (column < kPrefetchMinBytes || column > kPrefetchMaxBytes) return 0;
  return static_cast<int>((kPrefetchBytes + column - 1) / column);
}

// Every cache line of the first rows of a column (rows * 8 <= kPrefetchMaxBytes).
template <int Write>
inline void prefetch_rows(const double *top, int rows) noexcept {
  const char *p = reinterpret_cast<const char *>(top);
  const int bytes = rows * static_cast<int>(sizeof(double));
  for (int at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, Write, 3);
  __builtin_prefetch(p + bytes - 1, Write, 3);
}

// What every factorization does around its steps, the same way: the fill-in
// slots of the first columns that stand for rows of A zeroed at the start
// (columns MU + 2 .. min(N, M) - 1; none without sub-diagonals, and MU + 2
// or M + 1 could pass INT_MAX only then), and before step k the prefetch of
// the column about kPrefetchBytes ahead and the zeroing of the fill-in
// column that the step's interchanges may reach first (JZ stops at N, where
// it would otherwise pass it by N - 1).
template <class I>
class FillIn {
 public:
  FillIn(const Columns<double> &a, I n, I ml, I mu) noexcept
      : a_(a), n_(n), ml_(ml), m_(ml + mu + 1) {
    if (ml > 0) {
      for (I jz = mu + 2; jz <= min_of(n, m_) - 1; ++jz) {
        for (I r = m_ + 1 - jz; r <= ml; ++r) a(r, jz) = 0.0;
      }
    }
    jz_ = min_of(n, m_) - 1;
    // Rows 1 .. ML + M of a column are all that the steps touch; the column
    // that step k + ahead first reaches is M columns on.
    touched_ = static_cast<long long>(ml) + static_cast<long long>(m_);
    ahead_ = ml > 0 ? prefetch_columns(touched_) : 0;
  }
  void before_step(I k) noexcept {
    if (ahead_ > 0 && static_cast<long long>(n_) - static_cast<long long>(k) > touched_ + ahead_) {
      prefetch_rows<1>(a_.at(1, k + m_ + I(ahead_)), static_cast<int>(touched_));
    }
    if (jz_ < n_) {
      ++jz_;
      for (I r = 1; r <= ml_; ++r) a_(r, jz_) = 0.0;
    }
  }

 private:
  const Columns<double> &a_;
  I n_, ml_, m_, jz_ = 0;
  int ahead_ = 0;
  long long touched_ = 0;
};

template <class K, class I = int>
void factor_in_columns(double *abd, I lda, I n, I ml, I mu, int *ipvt, int *info) {
  const Columns<double> a(abd, lda);
  I last_zero = 0;
  const I m = ml + mu + 1;  // <= LDA, so no overflow

  FillIn<I> fill_in(a, n, ml, mu);
  I ju = 0;

  // Wide bands, in panels of kPanel steps: each step updates the panel's
  // own columns at once (the next pivots need them), and the columns beyond
  // the panel get the panel's interchanges and updates afterwards, column
  // by column, step after step, while the column stays in the first-level
  // cache. Every element still sees the same operations in the same order:
  // the steps' updates of one column follow one another as before, and
  // different columns never meet. A step's fill-in column is one that no
  // earlier step reaches, so zeroing it early changes nothing.
  constexpr int kPanel = 4;
  struct Step {
    I k, l, lm, ju;
  };
  Step steps[kPanel] = {};
  int recorded = 0;
  I panel_end = 0;
  bool panels = false;
  if constexpr (K::kColumnsAtOnce == 4) panels = ml >= 48 && m - 1 >= kPanel;
  // Step st in column j: the interchange of rows l and mm (the pivot row
  // and row K of A, in column j's storage), then the update of the entries
  // below row K by s, the pivot row's entry; none for s = 0, as daxpy_
  // leaves DY alone for a zero DA, even against infinite or NaN multipliers.
  auto interchange = [&](const Step &st, I j, double *&y) __attribute__((always_inline)) {
    const I l = st.l - (j - st.k), mm = m - (j - st.k);
    const double s = a(l, j);
    if (l != mm) {
      a(l, j) = a(mm, j);
      a(mm, j) = s;
    }
    y = a.at(mm + 1, j);
    return s;
  };
  auto one_column = [&](const Step &st, I j) __attribute__((always_inline)) {
    double *y = nullptr;
    const double s = interchange(st, j, y);
    if (st.lm > 0 && s != 0.0) K::template update<0>(static_cast<int>(st.lm), s, a.at(m + 1, st.k), y);
  };
  // Four neighbouring columns: their interchanges first, then one pass over
  // the multipliers for all four (each element still gets y + s*x, the same
  // bits; the columns are apart in memory).
  auto four_columns = [&](const Step &st, I j) __attribute__((always_inline)) {
    if constexpr (K::kColumnsAtOnce == 4) {
      double s[4];
      double *y[4];
      for (int c = 0; c < 4; ++c) s[c] = interchange(st, j + c, y[c]);
      if (st.lm > 0) K::update4(static_cast<int>(st.lm), s, a.at(m + 1, st.k), y);
    } else {
      for (int c = 0; c < 4; ++c) one_column(st, j + c);
    }
  };
  auto apply_panel = [&] {
    // Columns panel_end + 1 .. LAST by their offset, so that no index steps
    // past LAST, which may be N; four at a time where every step of the
    // panel reaches them (up to the first step's JU).
    const I last = recorded > 0 ? steps[recorded - 1].ju : panel_end;
    const I first = panel_end + 1;
    const int count = static_cast<int>(last - panel_end);
    const int reached_by_all = recorded > 0 ? static_cast<int>(steps[0].ju - panel_end) : 0;
    int c = 0;
    for (; count - c >= 4 && reached_by_all - c >= 4; c += 4) {
      for (int q = 0; q < recorded; ++q) four_columns(steps[q], first + c);
    }
    for (; c < count; ++c) {
      for (int q = 0; q < recorded; ++q) {
        if (first + c <= steps[q].ju) one_column(steps[q], first + c);
      }
    }
    recorded = 0;
  };

  for (I k = 1; k <= n - 1; ++k) {
    if (panels && k > panel_end) {
      apply_panel();
      panel_end = k <= n - kPanel ? k + (kPanel - 1) : I(0);
      panels = panel_end != 0;
    }
    fill_in.before_step(k);

    const I lm = min_of(ml, n - k);
    const I l = I(K::pivot(static_cast<int>(lm + 1), a.at(m, k))) + (m - 1);
    const I pivot_row = (l - m) + k;
    ipvt[k - 1] = static_cast<int>(pivot_row);
    if (zero_pivot(a(l, k))) {
      last_zero = k;
      continue;
    }
    if (l != m) {
      const double t = a(l, k);
      a(l, k) = a(m, k);
      a(m, k) = t;
    }
    if (lm > 0) K::scale(lm, multiplier_factor(a(m, k)), a.at(m + 1, k));
    ju = reach(ju, mu, pivot_row, n);
    // In a panel, the columns beyond it wait for the panel's end.
    const Step step{k, l, lm, ju};
    const I last_column = panels ? min_of(ju, panel_end) : ju;
    if (panels) steps[recorded++] = step;
    // Columns k + 1 .. LAST_COLUMN by their offset from k + 1, so that no
    // index steps past LAST_COLUMN, which may be N.
    const I first = k + 1;
    const int count = static_cast<int>(last_column - k);
    int c = 0;
    if (K::kColumnsAtOnce == 4 && lm >= 8) {
      for (; count - c >= 4; c += 4) four_columns(step, first + c);
    }
    for (; c < count; ++c) one_column(step, first + c);
  }
  if (panels) apply_panel();
  finish(a(m, n), n, last_zero, ipvt, info);
}

// The interchanges and eliminations of the factorization applied to b, in
// its order: for each step, the exchange of B(K) and B(IPVT(K)), then
// B(K+1..K+LM) += T * ABD(M+1..M+LM, K), the stored multipliers carrying
// their sign.
template <class K, class I>
void apply_eliminations(const Columns<const double> &a, I n, I ml, I m, const int *ipvt, double *b) {
  const int ahead = prefetch_columns(static_cast<long long>(ml));
  for (I k = 1; k <= n - 1; ++k) {
    if (ahead > 0 && n - 1 - k > ahead) prefetch_rows<0>(a.at(m + 1, k + I(ahead)), static_cast<int>(ml));
    const I lm = min_of(ml, n - k);
    const I l = I(ipvt[k - 1]);
    const double t = b[l - 1];
    if (l != k) {
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
    if (t != 0.0) K::template update<0>(static_cast<int>(lm), t, a.at(m + 1, k), &b[k]);
  }
}

// U x = y, column by column from the last.
//
// With the library's own kernels, the next unknown's entry is carried in a
// register from step to step: each step gives it its term on its own, as
// well as updating the column in memory. Only that entry lies on the chain
// from one division to the next, and its value does not wait for vector
// stores that the next loads would straddle.
template <class K, class I>
void back_substitute(const Columns<const double> &a, I n, I m, double *b) {
  const int ahead = prefetch_columns(static_cast<long long>(m));
  // (M = 1: nothing above the diagonal, nothing to carry.)
  if (K::kColumnsAtOnce == 4 && m >= 2) {
    double next = b[n - 1];
    for (I k = n; k >= 1; --k) {
      if (ahead > 0 && k - m > ahead) prefetch_rows<0>(a.at(1, k - I(ahead)), static_cast<int>(m));
      const double x = next / a(m, k);
      b[k - 1] = x;
      if (k == 1) break;
      const int lm = static_cast<int>(min_of(k, m) - 1);  // >= 1
      const double t = -x;
      double *y = &b[k - 1 - lm];
      const double *column = a.at(m - lm, k);
      next = y[lm - 1];
      // None for t = 0, as daxpy_ leaves DY alone for a zero DA. The
      // update writes that entry too (the next step overwrites it), so that
      // the column is whole vectors where it can be.
      if (t != 0.0) {
        next = next + t * column[lm - 1];
        K::template update<0>(lm, t, column, y);
      }
    }
    return;
  }
  for (I k = n; k >= 1; --k) {
    if (ahead > 0 && k - m > ahead) prefetch_rows<0>(a.at(1, k - I(ahead)), static_cast<int>(m));
    b[k - 1] /= a(m, k);
    const I lm = min_of(k, m) - 1;
    const double t = -b[k - 1];
    if (lm > 0 && t != 0.0) K::template update<0>(static_cast<int>(lm), t, a.at(m - lm, k), &b[k - 1 - lm]);
  }
}

// U' y = b, from the first column, by dot products with the part of y found.
//
// Each dot product adds its products one at a time in increasing order, and
// that order is the contract; but the sums of neighbouring columns are
// independent until they reach the values found last. With the library's
// own kernels, kGroup columns go together where every one holds at least
// kGroupFrom entries above the diagonal (with fewer the grouping costs
// more than it saves): first their sums over the terms whose
// part of y is already found, interleaved term by term (kGroup chains of
// additions instead of one), then column by column the few terms with the
// values the group itself finds. Each sum sees the same terms in the same
// order as alone.
inline constexpr int kGroup = 4;
inline constexpr int kGroupFrom = 16;
template <class K, class I>
void forward_substitute_transposed(const Columns<const double> &a, I n, I m, double *b) {
  const int ahead = prefetch_columns(static_cast<long long>(m));
  const I lm_full = m - 1;
  // k stops at N: the last step breaks out rather than step past it.
  for (I k = 1;; ++k) {
    if constexpr (K::kColumnsAtOnce == 4) {
      // Columns k .. k + kGroup - 1 all past the first M (each with lm_full
      // terms: column k + q one column on, its part of y one row on), or
      // all within them (column k + q with k + q - 1 terms from Y(1): one
      // column on and one row up, the same part of y).
      const bool past = k >= m, within = k >= 2 && m - k >= kGroup - 1;
      if (lm_full >= kGroupFrom && n - k >= kGroup - 1 && (past || within)) {
        if (ahead > 0 && n - k > ahead + kGroup) {
          for (int q = 0; q < kGroup; ++q) prefetch_rows<0>(a.at(1, k + I(ahead + q)), static_cast<int>(m));
        }
        const I lm = past ? lm_full : k - 1;  // column k's terms
        const double *first = a.at(m - lm, k);
        const std::ptrdiff_t step = (a.at(1, k + 1) - a.at(1, k)) - (past ? 0 : 1);
        const int y_step = past ? 1 : 0;
        const double *from = &b[k - 1 - lm];
        // Term i of column k + q is first[q * step + i] * from[q * y_step + i];
        // its part of y is found for i < known(q), the rest is found here.
        auto known = [&](int q) { return static_cast<int>(past ? lm_full - q : k - 1); };
        // Every loop over q unrolled, so that the sums stay in registers.
        double t[kGroup];
#pragma GCC unroll 4
        for (int q = 0; q < kGroup; ++q) t[q] = 0.0;
        const int together = known(kGroup - 1);
        for (int i = 0; i < together; ++i) {
#pragma GCC unroll 4
          for (int q = 0; q < kGroup; ++q) t[q] = t[q] + first[q * step + i] * from[q * y_step + i];
        }
#pragma GCC unroll 4
        for (int q = 0; q < kGroup; ++q) {
          for (int i = together; i < known(q); ++i) t[q] = t[q] + first[q * step + i] * from[q * y_step + i];
        }
#pragma GCC unroll 4
        for (int q = 0; q < kGroup; ++q) {
          for (int i = known(q); i < known(q) + q; ++i) t[q] = t[q] + first[q * step + i] * from[q * y_step + i];
          b[k + q - 1] = (b[k + q - 1] - t[q]) / a(m, k + q);
        }
        k += kGroup - 1;
        if (k == n) return;
        continue;
      }
    }
    if (ahead > 0 && n - k > ahead) prefetch_rows<0>(a.at(1, k + I(ahead)), static_cast<int>(m));
    const I lm = min_of(k, m) - 1;
    // T = +0 with no elements, and the subtraction is made all the same:
    // (+0) - (+0) is -0 when rounding downward.
    const double t =
        lm > 0 ? K::template dot<0>(static_cast<int>(lm), a.at(m - lm, k), &b[k - 1 - lm]) : kernels::opaque(0.0);
    b[k - 1] = (b[k - 1] - t) / a(m, k);
    if (k == n) return;
  }
}

// The transposed eliminations and the interchanges, in reverse order; in
// each step the update comes before the exchange. Lower > 0: ML known when
// compiling, a hint for the dot products' length.
//
// With the library's own kernels, B(K+1) as the step after K leaves it is
// carried in a register: its product is the first term of step K's sum,
// so that sum need not wait for the exchange's stores to reach memory.
template <class K, int Lower, class I>
void undo_eliminations_transposed(const Columns<const double> &a, I n, I ml, I m, const int *ipvt, double *b) {
  const int ahead = prefetch_columns(static_cast<long long>(ml));
  if constexpr (K::kColumnsAtOnce == 4) {
    double carried = b[n - 1];  // B(K+1)
    for (I k = n - 1; k >= 1; --k) {
      if (ahead > 0 && k > ahead) prefetch_rows<0>(a.at(m + 1, k - I(ahead)), static_cast<int>(ml));
      const int lm = static_cast<int>(min_of(Lower > 0 ? I(Lower) : ml, n - k));  // >= 1
      const double *x = a.at(m + 1, k);
      const double *y = &b[k];
      double sum = 0.0;
      sum = sum + x[0] * carried;
      if (Lower > 0 && lm == Lower) {
        for (int i = 1; i < Lower; ++i) sum = sum + x[i] * y[i];
      } else {
        for (int i = 1; i < lm; ++i) sum = sum + x[i] * y[i];
      }
      const double v = b[k - 1] + sum;
      // The exchange as stores whatever the rows, and the value carried on
      // as a select: the pivot rows are random on random matrices.
      const I l = I(ipvt[k - 1]);
      const double other = b[l - 1];
      b[l - 1] = v;
      carried = l != k ? other : v;
      b[k - 1] = carried;
    }
    return;
  }
  for (I k = n - 1; k >= 1; --k) {
    if (ahead > 0 && k > ahead) prefetch_rows<0>(a.at(m + 1, k - I(ahead)), static_cast<int>(ml));
    const I lm = min_of(Lower > 0 ? I(Lower) : ml, n - k);
    b[k - 1] += K::template dot<Lower>(static_cast<int>(lm), a.at(m + 1, k), &b[k]);
    const I l = I(ipvt[k - 1]);
    if (l != k) {
      const double t = b[l - 1];
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
  }
}

template <class K, class I = int>
void solve_in_columns(const double *abd, I lda, I n, I ml, I mu, const int *ipvt, double *b, int job) {
  const I m = ml + mu + 1;  // <= LDA, so no overflow
  const Columns<const double> a(abd, lda);
  const bool eliminations = ml != 0 && n >= 2;
  if (job == 0) {
    if (eliminations) apply_eliminations<K>(a, n, ml, m, ipvt, b);
    back_substitute<K>(a, n, m, b);
  } else {
    forward_substitute_transposed<K>(a, n, m, b);
    if (eliminations) undo_eliminations_transposed<K, 0>(a, n, ml, m, ipvt, b);
  }
}

}  // namespace
}  // namespace varnex::band

#endif

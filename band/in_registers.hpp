// The band steps for ML = 1 and 2 that carry each step's values into the
// next in registers: in the factorization the next pivot column, which
// each step updates and the next one searches; in the solve the section of
// B that the eliminations are working on. The steps in columns
// (band/columns.hpp) pass those values through memory twice a step, and
// that round trip sits on the chain from one pivot to the next.
// Interchanges are selects over the L + 1 rows, not branches: their outcome
// is random on random matrices. The transposed forward substitution keeps
// just the value found last in a register at every ML up to 8 (the back
// substitution of band/columns.hpp does the same). Element for element and in the same order as the steps in
// columns. Included by the files of the library's own kernel sets.
#ifndef VARNEX_BAND_IN_REGISTERS_HPP
#define VARNEX_BAND_IN_REGISTERS_HPP

#include <cstddef>
#include <type_traits>

#include "band/columns.hpp"
#include "band/band_storage.hpp"
#include "band/own_kernels.hpp"
#include "band/step_rules.hpp"

namespace varnex::band {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

// Each value of a window sits in its own register, in both lanes of a
// 16-byte vector (as a load that broadcasts puts it there), so that
// comparisons give masks and selections are blends: the compilers turn a
// scalar choice between doubles into a branch, which random pivoting
// mispredicts half the time. Both lanes always hold the same value and see
// the same operations, so the second changes nothing, flags included.
typedef double d2 __attribute__((vector_size(16)));
typedef long long m2 __attribute__((vector_size(16)));

inline d2 broadcast(const double *p) noexcept { return d2{*p, *p}; }
// A row index, exactly, in both lanes.
inline d2 index_lanes(int i) noexcept {
  const auto v = static_cast<double>(i);
  return d2{v, v};
}
inline d2 magnitude(d2 v) noexcept {
  return __builtin_bit_cast(d2, __builtin_bit_cast(m2, v) & 0x7FFFFFFFFFFFFFFFLL);
}
inline d2 bits_and(d2 v, m2 mask) noexcept { return __builtin_bit_cast(d2, __builtin_bit_cast(m2, v) & mask); }
inline d2 bits_or(d2 a, d2 b) noexcept {
  return __builtin_bit_cast(d2, __builtin_bit_cast(m2, a) | __builtin_bit_cast(m2, b));
}
// a where the mask is set, else b (as bit operations: a vector conditional
// on 64-bit masks is beyond some compilers for SSE2).
inline d2 pick(m2 mask, d2 a, d2 b) noexcept { return bits_or(bits_and(a, mask), bits_and(b, ~mask)); }
// L + 1 values indexed by row, 0..L.
template <class T, int L>
struct Rows {
  T slot[static_cast<std::size_t>(L) + 1];
  T &operator[](int i) noexcept { return slot[static_cast<unsigned>(i)]; }
  const T &operator[](int i) const noexcept { return slot[static_cast<unsigned>(i)]; }
};

// A comparison's mask, kept as a value: GCC 12 fails to compile some
// combinations of 64-bit masks into conditionals for SSE2, and the masks
// are only ever used by the bit operations here anyway.
inline m2 mask_of(m2 m) noexcept {
  __asm__("" : "+x"(m));
  return m;
}

// Which of rows 0..L is chosen, as one mask per row (exactly one set).
template <int L>
struct Choice {
  Rows<m2, L> at;
  // Row index: for a window of v, the row's value (an OR of the masked rows).
  d2 of(const Rows<d2, L> &v) const noexcept {
    d2 r = bits_and(v[0], at[0]);
    for (int i = 1; i <= L; ++i) r = bits_or(r, bits_and(v[i], at[i]));
    return r;
  }
  // Rows 0 and the chosen one exchanged (nothing for row 0).
  void exchange(Rows<d2, L> &v) const noexcept {
    const d2 chosen = of(v), first = v[0];
    for (int i = 1; i <= L; ++i) v[i] = pick(at[i], first, v[i]);
    v[0] = chosen;
  }
};

// idamax_ over rows 0..count-1 of v: the first largest magnitude,
// comparing strictly from |v[0]| on, so that a NaN is never chosen after
// the first place and a NaN in the first place stays chosen. Also returns
// the row's index.
template <int L, bool kFull>
inline Choice<L> first_largest_row(const Rows<d2, L> &v, int count, int &index) noexcept {
  Rows<m2, L> above{};
  d2 largest = magnitude(v[0]);
  d2 row = {};  // the index, exactly, as a double
  for (int i = 1; i <= L; ++i) {
    const d2 a = magnitude(v[i]);
    above[i] = mask_of(a > largest);
    if (!kFull) above[i] &= i < count ? m2{-1, -1} : m2{};
    largest = pick(above[i], a, largest);
    row = pick(above[i], index_lanes(i), row);
  }
  index = static_cast<int>(row[0]);
  // Row i wins where it compares above and no later row does.
  Choice<L> c;
  m2 later = {};
  for (int i = L; i >= 1; --i) {
    c.at[i] = above[i] & ~later;
    later |= above[i];
  }
  c.at[0] = ~later;
  return c;
}

// Row index of 0..L, as masks.
template <int L>
inline Choice<L> choice_of(int index) noexcept {
  Choice<L> c;
  const d2 row = index_lanes(index);
  for (int i = 0; i <= L; ++i) c.at[i] = mask_of(row == index_lanes(i));
  return c;
}

template <class K, int L, class I = int>
void factor_in_registers(double *abd, I lda, I n, I mu, int *ipvt, int *info) {
  static_assert(L == 1 || L == 2, "wider bands: factor_element_by_element");
  const I ml = L;
  const Columns<double> a(abd, lda);
  I last_zero = 0;
  const I m = ml + mu + 1;  // <= LDA, so no overflow
  FillIn<I> fill_in(a, n, ml, mu);
  I ju = 0;

  Rows<d2, L> pivots{};  // rows K..K+L of column K when carried
  bool carried = false;
  // Step k with lm = min(L, N - k) rows below the diagonal; full: lm == L,
  // a constant.
  auto step = [&](I k, int lm, auto full) __attribute__((always_inline)) {
    constexpr bool kFull = decltype(full)::value;
    if (kFull) lm = L;
    fill_in.before_step(k);
    Rows<d2, L> p = pivots;
    if (!carried) {
      for (int i = 0; i <= L; ++i) p[i] = kFull || i <= lm ? broadcast(a.at(m + i, k)) : d2{};
    }
    carried = false;
    int index = 0;
    const Choice<L> choice = first_largest_row<L, kFull>(p, lm + 1, index);
    const I pivot_row = k + index;
    ipvt[k - 1] = static_cast<int>(pivot_row);
    // The index is 0 whenever the pivot is zero: nothing was exchanged.
    choice.exchange(p);
    const d2 pivot = p[0];
    if (zero_pivot(pivot[0])) {
      last_zero = k;
      return;
    }
    const double factor = multiplier_factor(pivot[0]);
    const d2 t = {factor, factor};
    if (factor != 1.0) {
      for (int i = 1; i <= L; ++i) {
        if (kFull || i <= lm) p[i] = t * p[i];
      }
    }
    a(m, k) = pivot[0];
    for (int i = 1; i <= L; ++i) {
      if (kFull || i <= lm) a(m + i, k) = p[i][0];
    }
    ju = reach(ju, mu, pivot_row, n);
    I j = k + 1;
    // Column K+1 in registers: after its update, rows K+1..K+L are the next
    // step's pivot candidates.
    if (kFull && j <= ju) {
      Rows<d2, L> c;
      double *top = a.at(m - 1, j);
      for (int i = 0; i <= L; ++i) c[i] = broadcast(top + i);
      choice.exchange(c);
      const d2 s = c[0];
      // None for s = 0, as daxpy_ leaves DY alone for a zero DA.
      if (s[0] != 0.0) {
        for (int i = 1; i <= L; ++i) c[i] = c[i] + s * p[i];
      }
      for (int i = 0; i <= L; ++i) top[i] = c[i][0];
      if (k + 1 <= n - L) {
        for (int i = 0; i < L; ++i) pivots[i] = c[i + 1];
        pivots[L] = broadcast(top + L + 1);
        carried = true;
      }
      // j stops at JU, which may be N: no step past it.
      if (j == ju) return;
      ++j;
    }
    for (; j <= ju; ++j) {
      double *top = a.at(m - (j - k), j);  // row K of A in column J
      const double s = top[index], first = top[0];
      top[index] = first;
      top[0] = s;
      if (s != 0.0) K::template update<L>(lm, s, a.at(m + 1, k), top + 1);
      if (j == ju) return;
    }
  };
  I k = 1;
  for (; k <= n - L; ++k) step(k, L, std::true_type{});
  for (; k <= n - 1; ++k) step(k, static_cast<int>(n - k), std::false_type{});
  finish(a(m, n), n, last_zero, ipvt, info);
}

// The eliminations on B with rows K..K+L in registers while the steps that
// have all L multipliers pass over them; B(K) is final once step K is done.
template <int L, class I>
void apply_eliminations_in_registers(const Columns<const double> &a, I n, I m, const int *ipvt, double *b) {
  I k = 1;
  if (n - L >= 1) {
    Rows<d2, L> w;
    for (int i = 0; i <= L; ++i) w[i] = broadcast(b + i);
    for (; k <= n - L; ++k) {
      // IPVT(K) - K is in 0..L for every IPVT that the factorization left.
      choice_of<L>(static_cast<int>(I(ipvt[k - 1]) - k)).exchange(w);
      const d2 t = w[0];
      b[k - 1] = t[0];
      if (t[0] != 0.0) {
        const double *x = a.at(m + 1, k);
        for (int i = 1; i <= L; ++i) w[i] = w[i] + t * broadcast(x + i - 1);
      }
      for (int i = 0; i < L; ++i) w[i] = w[i + 1];
      if (k + L < n) w[L] = broadcast(b + k + L);
    }
    for (int i = 0; i < L; ++i) b[n - L + i] = w[i][0];
  }
  for (; k <= n - 1; ++k) {
    const int lm = static_cast<int>(n - k);
    const I l = I(ipvt[k - 1]);
    const double t = b[l - 1];
    if (l != k) {
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
    if (t != 0.0) {
      const double *x = a.at(m + 1, k);
      for (int i = 0; i < lm; ++i) b[k + i] = b[k + i] + t * x[i];
    }
  }
}

// Columns of up to kShortColumn entries above the diagonal take the
// forward substitution below; longer ones the grouped dot products of
// band/columns.hpp.
inline constexpr int kShortColumn = 16;

// U' y = b with the value just found in a register: the dot product with
// the part of y found adds its last term, the one with Y(K-1), from the
// register, the others from memory (all in the same order from +0).
template <class I>
void forward_substitute_transposed_in_registers(const Columns<const double> &a, I n, I m, double *b) {
  const int ahead = prefetch_columns(static_cast<long long>(m));
  double found = 0.0;  // Y(K-1)
  // k stops at N: the last step breaks out rather than step past it.
  for (I k = 1;; ++k) {
    if (ahead > 0 && n - k > ahead) prefetch_rows<0>(a.at(1, k + I(ahead)), static_cast<int>(m));
    const int lm = static_cast<int>(min_of(k, m) - 1);
    double t = kernels::opaque(0.0);
    if (lm > 0) {
      const double *column = a.at(m - lm, k);
      const double *y = &b[k - 1 - lm];
      for (int i = 0; i < lm - 1; ++i) t = t + column[i] * y[i];
      t = t + column[lm - 1] * found;
    }
    found = (b[k - 1] - t) / a(m, k);
    b[k - 1] = found;
    if (k == n) return;
  }
}

// The transposed eliminations and interchanges, from the last step, with
// B(K..K+L) in registers: step K adds to B(K) its dot product with
// B(K+1..K+L) and exchanges B(K) with B(IPVT(K)); B(K+L) is final after it.
template <int L, class I>
void undo_eliminations_transposed_in_registers(const Columns<const double> &a, I n, I m, const int *ipvt,
                                         double *b) {
  I k = n - 1;
  // The last steps, with fewer than L multipliers, as the generic steps.
  for (; k >= 1 && n - k < L; --k) {
    const int lm = static_cast<int>(n - k);
    const double *x = a.at(m + 1, k);
    double t = 0.0;
    for (int i = 0; i < lm; ++i) t = t + x[i] * b[k + i];
    b[k - 1] += t;
    const I l = I(ipvt[k - 1]);
    if (l != k) {
      const double s = b[l - 1];
      b[l - 1] = b[k - 1];
      b[k - 1] = s;
    }
  }
  if (k < 1) return;
  Rows<d2, L> w;  // rows K..K+L
  for (int i = 0; i <= L; ++i) w[i] = broadcast(b + k - 1 + i);
  for (;; --k) {
    const double *x = a.at(m + 1, k);
    d2 t = {};
    for (int i = 1; i <= L; ++i) t = t + broadcast(x + i - 1) * w[i];
    w[0] = w[0] + t;
    choice_of<L>(static_cast<int>(I(ipvt[k - 1]) - k)).exchange(w);
    b[k - 1 + L] = w[L][0];
    if (k == 1) break;
    for (int i = L; i >= 1; --i) w[i] = w[i - 1];
    w[0] = broadcast(b + k - 2);
  }
  for (int i = 0; i < L; ++i) b[i] = w[i][0];
}

}  // namespace
}  // namespace varnex::band

#endif

// The table of the library's own kernels for the instruction set of the
// including file, which defines VARNEX_VECTOR_BYTES and has included
// kernels/vector_prelude.hpp: the steps in columns for every ML, in
// registers for ML = 1 and 2, element by element for ML = 3 to 8.
#ifndef VARNEX_BAND_OWN_SET_HPP
#define VARNEX_BAND_OWN_SET_HPP

#include "band/columns.hpp"
#include "band/element_by_element.hpp"
#include "band/in_registers.hpp"
#include "band/kernels.hpp"
#include "band/own_kernels.hpp"

namespace varnex::band {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

// Over the index type I, as the steps are (int in every table).
template <int L, class I = int>
void factor_narrow(double *abd, I lda, I n, I mu, int *ipvt, int *info) {
  if constexpr (L <= 2) {
    factor_in_registers<OwnKernels, L>(abd, lda, n, mu, ipvt, info);
  } else {
    factor_element_by_element<L>(abd, lda, n, mu, ipvt, info);
  }
}

template <int L, class I = int>
void solve_narrow(const double *abd, I lda, I n, I mu, const int *ipvt, double *b, int job) {
  static_assert(L >= 1 && L <= kNarrowBands);
  const I m = mu + (L + 1);  // <= LDA, so no overflow
  const Columns<const double> a(abd, lda);
  if (job == 0) {
    if (n >= 2) {
      if constexpr (L <= 2) {
        apply_eliminations_in_registers<L>(a, n, m, ipvt, b);
      } else {
        apply_eliminations_element_by_element<L>(a, n, m, ipvt, b);
      }
    }
    back_substitute<OwnKernels>(a, n, m, b);
  } else {
    if (m - 1 <= I(kShortColumn)) {
      forward_substitute_transposed_in_registers(a, n, m, b);
    } else {
      forward_substitute_transposed<OwnKernels>(a, n, m, b);
    }
    if constexpr (L <= 2) {
      if (n >= 2) undo_eliminations_transposed_in_registers<L>(a, n, m, ipvt, b);
    } else {
      if (n >= 2) undo_eliminations_transposed<OwnKernels, L>(a, n, I(L), m, ipvt, b);
    }
  }
}

constexpr Kernels own_table(kernels::Set set) {
  return {set,
          factor_in_columns<OwnKernels>,
          solve_in_columns<OwnKernels>,
          {factor_narrow<1>, factor_narrow<2>, factor_narrow<3>, factor_narrow<4>, factor_narrow<5>,
           factor_narrow<6>, factor_narrow<7>, factor_narrow<8>},
          {solve_narrow<1>, solve_narrow<2>, solve_narrow<3>, solve_narrow<4>, solve_narrow<5>, solve_narrow<6>,
           solve_narrow<7>, solve_narrow<8>}};
}

}  // namespace
}  // namespace varnex::band

#endif

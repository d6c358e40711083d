// The band pair's steps, one table per kernel set: factor and solve for
// every ML (the generic steps: vector columns, and panels from ML = 48),
// and for ML = 1 .. 8 the narrow steps (in registers for ML = 1 and 2,
// element by element above). Every table gives the same bits; which one
// serves is decided inside each call.
#ifndef VARNEX_BAND_KERNELS_HPP
#define VARNEX_BAND_KERNELS_HPP

#include <limits>

#include "band/band_storage.hpp"
#include "kernels/set.hpp"

namespace varnex::band {

// The arguments have been checked: N >= 1 and storage that holds the band.
using Factor = void (*)(double *abd, int lda, int n, int ml, int mu, int *ipvt, int *info);
using Solve = void (*)(const double *abd, int lda, int n, int ml, int mu, const int *ipvt, double *b, int job);
// The same with ML = L fixed by the entry: entry L - 1 of the arrays below.
using NarrowFactor = void (*)(double *abd, int lda, int n, int mu, int *ipvt, int *info);
using NarrowSolve = void (*)(const double *abd, int lda, int n, int mu, const int *ipvt, double *b, int job);
inline constexpr int kNarrowBands = 8;

struct Kernels {
  kernels::Set set;
  Factor factor;
  Solve solve;
  // Null where the set has no narrow steps (blas): the generic ones serve.
  NarrowFactor factor_narrow[kNarrowBands];
  NarrowSolve solve_narrow[kNarrowBands];
};

// The library's own kernels (x86-64, where the embedded BLAS is plain IEEE
// double arithmetic), one table per instruction set.
#if defined(VARNEX_BAND_OWN_KERNELS)
namespace baseline {
const Kernels &table() noexcept;
}
namespace avx2 {
const Kernels &table() noexcept;
}
namespace avx512 {
// Where the 64-byte kernels are no faster, the AVX2 table's entries serve
// (band/set_avx512.cpp).
const Kernels &table() noexcept;
// The 64-byte kernels in every entry, for the tests.
const Kernels &own_kernels_everywhere() noexcept;
}  // namespace avx512
#endif
// The steps on calls of the embedded BLAS, on every processor (the only
// table where the library's own loops would not give its bits).
namespace blas {
const Kernels &table() noexcept;
}

// The table of a set this family has: SSE4.1 serves as the baseline, and
// wide64, which the library does not hold, as the widest instruction set.
const Kernels &kernels_for(kernels::Set set) noexcept;

// dgbfa_ and dgbsl_ whole, on the table k: the exported routines are these
// on the chosen set's table.
inline void factor_call(const Kernels &k, double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                        int *ipvt, int *info) {
  // Each argument read once, before anything is written.
  const int columns = *n, below = *ml, above = *mu, leading = *lda;
  // With no columns there is no IPVT(N) to set and no ABD(M, N) to test.
  if (columns <= 0) {
    *info = 0;
    return;
  }
  // Storage that cannot hold the band would be read and written outside
  // ABD: refused, with nothing touched.
  if (const int error = band_argument_error(leading, below, above); error != 0) {
    *info = error;
    return;
  }
  if (below >= 1 && below <= kNarrowBands && k.factor_narrow[below - 1] != nullptr) {
    k.factor_narrow[below - 1](abd, leading, columns, above, ipvt, info);
  } else {
    k.factor(abd, leading, columns, below, above, ipvt, info);
  }
}

inline void solve_call(const Kernels &k, const double *abd, const int *lda, const int *n, const int *ml,
                       const int *mu, const int *ipvt, double *b, const int *job) {
  const int columns = *n, below = *ml, above = *mu, leading = *lda, transposed = *job;
  if (columns <= 0) return;
  // Storage that cannot hold the band: no factors to read. B becomes NaN,
  // so that the refusal cannot pass for a solution.
  if (band_argument_error(leading, below, above) != 0) {
    for (int i = 0; i < columns; ++i) b[i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (below >= 1 && below <= kNarrowBands && k.solve_narrow[below - 1] != nullptr) {
    k.solve_narrow[below - 1](abd, leading, columns, above, ipvt, b, transposed);
  } else {
    k.solve(abd, leading, columns, below, above, ipvt, b, transposed);
  }
}

}  // namespace varnex::band

#endif

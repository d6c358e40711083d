// Band storage for tests: matrices written as the rows of ABD, as the
// documentation draws them, and calls of the band routines with ABD, IPVT
// and B at their exact sizes against guard pages and the scalars read-only.
#ifndef VARNEX_TESTS_BAND_CALLS_HPP
#define VARNEX_TESTS_BAND_CALLS_HPP

#include <sys/mman.h>

#include <cstddef>
#include <vector>

#include "tests/support/guarded.hpp"
#include "varnex.h"

#if defined(VARNEX_TEST_PINNED_SETS)
#include "band/kernels.hpp"
#include "tests/sets/sets.hpp"
#endif

namespace varnex_test {

// dgbfa_ and dgbsl_, or in a program run with VARNEX_TEST_SET the pinned
// set's table behind the same checks.
inline void run_dgbfa(double *abd, const int *lda, const int *n, const int *ml, const int *mu, int *ipvt, int *info) {
#if defined(VARNEX_TEST_PINNED_SETS)
  if (const auto *k = pinned_band()) return varnex::band::factor_call(*k, abd, lda, n, ml, mu, ipvt, info);
#endif
  dgbfa_(abd, lda, n, ml, mu, ipvt, info);
}
inline void run_dgbsl(const double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                      const int *ipvt, double *b, const int *job) {
#if defined(VARNEX_TEST_PINNED_SETS)
  if (const auto *k = pinned_band()) return varnex::band::solve_call(*k, abd, lda, n, ml, mu, ipvt, b, job);
#endif
  dgbsl_(abd, lda, n, ml, mu, ipvt, b, job);
}

using Rows = std::vector<std::vector<double>>;

// Column-major ABD from its rows.
inline std::vector<double> from_rows(const Rows &rows) {
  const std::size_t lda = rows.size(), n = rows.empty() ? 0 : rows[0].size();
  std::vector<double> abd(lda * n);
  for (std::size_t r = 0; r < lda; ++r)
    for (std::size_t c = 0; c < n; ++c) abd[r + c * lda] = rows[r][c];
  return abd;
}

// A dense n x n matrix and its band storage.
struct Band {
  int n, ml, mu, lda;
  std::vector<double> abd;  // lda * n, every slot set to fill
  Band(int n_, int ml_, int mu_, int lda_, double fill)
      : n(n_), ml(ml_), mu(mu_), lda(lda_), abd(static_cast<std::size_t>(lda_) * static_cast<std::size_t>(n_), fill) {}
  int m() const { return ml + mu + 1; }
  // ABD(R, J), 1-based.
  double &slot(int r, int j) {
    return abd[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda)];
  }
  // a(i, j), 1-based; only for elements inside the band.
  double &a(int i, int j) { return slot(i - j + m(), j); }
};

struct FactorOut {
  std::vector<double> abd;
  std::vector<int> ipvt;
  int info;
};

inline FactorOut call_dgbfa(const std::vector<double> &abd, int lda, int n, int ml, int mu, Guard guard) {
  GuardedArray<double> gabd(abd, guard);
  GuardedArray<int> gipvt(n, guard);
  gipvt.fill(-12345);
  const ReadOnly<int> rlda(lda), rn(n), rml(ml), rmu(mu);
  int info = -999;
  run_dgbfa(gabd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), gipvt.data(), &info);
  return {gabd.values(), gipvt.values(), info};
}

// Solves with ABD and IPVT in read-only pages: any write to them faults.
inline std::vector<double> call_dgbsl(const std::vector<double> &abd, int lda, int n, int ml, int mu,
                                      const std::vector<int> &ipvt, const std::vector<double> &b, int job,
                                      Guard guard) {
  GuardedArray<double> gabd(abd, guard), gb(b, guard);
  GuardedArray<int> gipvt(ipvt, guard);
  gabd.protect_read_only();
  gipvt.protect_read_only();
  const ReadOnly<int> rlda(lda), rn(n), rml(ml), rmu(mu), rjob(job);
  run_dgbsl(gabd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), gipvt.data(), gb.data(), rjob.get());
  return gb.values();
}

}  // namespace varnex_test

#endif

// The band steps at the top of their index type: instantiated with a
// 16-bit index that traps on any result beyond 32767 (tests/support/
// index16.hpp), every kind of step runs with N at 32767 and 32766, and with
// ML + MU and LDA at 32767, where int would meet the same borders only at
// INT_MAX. Each gives the bits of the same steps over int, which the other
// band tests hold to the reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "band/blas_calls.hpp"
#include "band/columns.hpp"
#include "kernels/vector_prelude.hpp"
// The library's own kernels where this build has them (x86-64).
#if defined(VARNEX_BAND_OWN_KERNELS)
#define VARNEX_VECTOR_BYTES 16
#include "band/own_set.hpp"
#endif
#include "tests/support/bits.hpp"
#include "tests/support/index16.hpp"

namespace bd = varnex::band;
using varnex_test::Index16;

namespace {

struct Shape {
  int n, ml, mu;
};

// Each kind of step, over int and over Index16.
struct Steps {
  std::string name;
  void (*factor)(double *, int, int, int, int, int *, int *);
  void (*factor16)(double *, Index16, Index16, Index16, Index16, int *, int *);
  void (*solve)(const double *, int, int, int, int, const int *, double *, int);
  void (*solve16)(const double *, Index16, Index16, Index16, Index16, const int *, double *, int);
};

#if defined(VARNEX_BAND_OWN_KERNELS)
template <int L>
Steps narrow_steps() {
  return {"narrow steps, ML " + std::to_string(L),
          [](double *abd, int lda, int n, int, int mu, int *ipvt, int *info) {
            bd::factor_narrow<L>(abd, lda, n, mu, ipvt, info);
          },
          [](double *abd, Index16 lda, Index16 n, Index16, Index16 mu, int *ipvt, int *info) {
            bd::factor_narrow<L, Index16>(abd, lda, n, mu, ipvt, info);
          },
          [](const double *abd, int lda, int n, int, int mu, const int *ipvt, double *b, int job) {
            bd::solve_narrow<L>(abd, lda, n, mu, ipvt, b, job);
          },
          [](const double *abd, Index16 lda, Index16 n, Index16, Index16 mu, const int *ipvt, double *b, int job) {
            bd::solve_narrow<L, Index16>(abd, lda, n, mu, ipvt, b, job);
          }};
}
#endif

template <class K>
Steps column_steps(const char *name) {
  return {name,
          [](double *abd, int lda, int n, int ml, int mu, int *ipvt, int *info) {
            bd::factor_in_columns<K>(abd, lda, n, ml, mu, ipvt, info);
          },
          [](double *abd, Index16 lda, Index16 n, Index16 ml, Index16 mu, int *ipvt, int *info) {
            bd::factor_in_columns<K, Index16>(abd, lda, n, ml, mu, ipvt, info);
          },
          [](const double *abd, int lda, int n, int ml, int mu, const int *ipvt, double *b, int job) {
            bd::solve_in_columns<K>(abd, lda, n, ml, mu, ipvt, b, job);
          },
          [](const double *abd, Index16 lda, Index16 n, Index16 ml, Index16 mu, const int *ipvt, double *b,
             int job) { bd::solve_in_columns<K, Index16>(abd, lda, n, ml, mu, ipvt, b, job); }};
}

void expect_same_over_both(const Steps &steps, const Shape &s, std::mt19937_64 &rng) {
  SCOPED_TRACE(testing::Message() << steps.name << ", N " << s.n << ", ML " << s.ml << ", MU " << s.mu);
  const int lda = 2 * s.ml + s.mu + 1;
  const auto size = static_cast<std::size_t>(lda) * static_cast<std::size_t>(s.n);
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<double> abd(size), b(static_cast<std::size_t>(s.n));
  for (auto &v : abd) v = uniform(rng);
  for (auto &v : b) v = uniform(rng);
  std::vector<double> abd16 = abd;
  std::vector<int> ipvt(b.size()), ipvt16(b.size());
  int info = -1, info16 = -1;
  steps.factor(abd.data(), lda, s.n, s.ml, s.mu, ipvt.data(), &info);
  steps.factor16(abd16.data(), lda, s.n, s.ml, s.mu, ipvt16.data(), &info16);
  EXPECT_EQ(info16, info);
  EXPECT_EQ(ipvt16, ipvt);
  EXPECT_TRUE(varnex_test::SameBits(abd16, abd));
  for (int job : {0, 1}) {
    std::vector<double> x = b, x16 = b;
    steps.solve(abd.data(), lda, s.n, s.ml, s.mu, ipvt.data(), x.data(), job);
    steps.solve16(abd.data(), lda, s.n, s.ml, s.mu, ipvt.data(), x16.data(), job);
    // Random factors of this order overflow in the solve, and a sum of two
    // NaNs carries the sign and payload of whichever operand the compiler
    // placed first: left open, as everywhere (the digest hashes such NaNs
    // as one pattern).
    EXPECT_TRUE(varnex_test::SameBits(x16, x, varnex_test::NaNs::AnyPayload)) << "JOB " << job;
  }
}

constexpr int kTop = INT16_MAX;

TEST(BandIndex, EveryStepKindAtTheTopOfItsIndexType) {
  std::mt19937_64 rng(16);
  std::vector<Steps> columns = {column_steps<bd::BlasCalls>("BLAS calls")};
#if defined(VARNEX_BAND_OWN_KERNELS)
  const std::vector<Steps> narrow = {narrow_steps<1>(), narrow_steps<2>(), narrow_steps<3>(), narrow_steps<8>()};
  for (const Steps &steps : narrow) {
    for (int n : {kTop, kTop - 1}) {
      for (int mu : {0, 1, 3}) expect_same_over_both(steps, {n, steps.name.back() - '0', mu}, rng);
    }
  }
  columns.push_back(column_steps<bd::OwnKernels>("vector columns"));
#endif
  for (const Steps &steps : columns) {
    // N at the top: the generic steps (ML 0 and 9), the grouped transposed
    // solve (ML + MU >= 16) and the panels (ML >= 48).
    for (int n : {kTop, kTop - 1}) {
      for (const auto &[ml, mu] : {std::pair{0, 2}, {9, 1}, {9, 12}, {48, 2}}) {
        expect_same_over_both(steps, {n, ml, mu}, rng);
      }
    }
    // ML + MU and LDA = 2 ML + MU + 1 at the top, a few columns.
    for (const auto &[ml, mu] : {std::pair{0, kTop - 1}, {16383, 0}, {10000, kTop - 20001}, {1, kTop - 3}}) {
      for (int n : {1, 2, 5}) expect_same_over_both(steps, {n, ml, mu}, rng);
    }
  }
}

}  // namespace

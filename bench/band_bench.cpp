// The band pair beside reference LAPACK's dgbtrf_/dgbtrs_ on the same
// reference BLAS, in ns per multiply-add, at ML = MU = k.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include <dlfcn.h>

#include "varnex.h"

extern "C" {
void dgbtrf_(const int *m, const int *n, const int *kl, const int *ku, double *ab, const int *ldab, int *ipiv,
             int *info);
void dgbtrs_(const char *trans, const int *n, const int *kl, const int *ku, const int *nrhs, const double *ab,
             const int *ldab, const int *ipiv, double *b, const int *ldb, int *info, std::size_t trans_len);
}

namespace {

enum Kind { kRandom = 0, kDominant = 1 };

int order_for(int k) {
  switch (k) {
    case 1: return 100000;
    case 2: return 50000;
    case 4: return 20000;
    case 8: return 10000;
    case 16: return 5000;
    case 32: return 3000;
    case 64: return 2000;
    default: return 1000;
  }
}

// Out of cache: storage of about 64 MB, eight times the last-level cache
// of the machines this is measured on.
int large_order_for(int k) { return static_cast<int>(64.0 * 1024 * 1024 / (8.0 * (3 * k + 1))); }

std::vector<double> make_band(int n, int k, int kind) {
  const int lda = 3 * k + 1, m = 2 * k + 1;
  std::vector<double> abd(static_cast<std::size_t>(lda) * static_cast<std::size_t>(n), 0.0);
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int j = 1; j <= n; ++j) {
    for (int i = std::max(1, j - k); i <= std::min(n, j + k); ++i) {
      double v = uniform(rng);
      if (kind == kDominant && i == j) v = 2.0 * k + 1.0 + v;
      abd[static_cast<std::size_t>(i - j + m - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda)] = v;
    }
  }
  return abd;
}

// Multiply-adds of one factorization and one solve, by the usual count.
double multiply_adds(int n, int k) { return static_cast<double>(n) * k * (2.0 * k + 1) + n * (3.0 * k); }

using Dgbtrf = void(const int *, const int *, const int *, const int *, double *, const int *, int *, int *);
using Dgbtrs = void(const char *, const int *, const int *, const int *, const int *, const double *, const int *,
                    const int *, double *, const int *, int *, std::size_t);

// OpenBLAS's serial LAPACK, where Debian's libopenblas0-serial is installed,
// loaded by its full path with its own symbols first (RTLD_DEEPBIND), so
// that it calls its own BLAS, not the reference one this program links.
struct OpenBlas {
  Dgbtrf *trf = nullptr;
  Dgbtrs *trs = nullptr;
  OpenBlas() {
    void *lib = dlopen("/usr/lib/x86_64-linux-gnu/openblas-serial/liblapack.so.3",
                       RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (lib == nullptr) return;
    trf = reinterpret_cast<Dgbtrf *>(dlsym(lib, "dgbtrf_"));
    trs = reinterpret_cast<Dgbtrs *>(dlsym(lib, "dgbtrs_"));
  }
};
const OpenBlas &openblas() {
  static const OpenBlas loaded;
  return loaded;
}

enum Peer { kVarnex = 0, kLapack = 1, kOpenBlas = 2 };

template <int Who>
void BM_band(benchmark::State &state) {
  if (Who == kOpenBlas && openblas().trf == nullptr) {
    state.SkipWithError("OpenBLAS serial (libopenblas0-serial) is not installed");
    return;
  }
  const int k = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
  const bool large = state.range(2) != 0;
  const int n = large ? large_order_for(k) : order_for(k), lda = 3 * k + 1, one = 1, job = 0;
  const auto input = make_band(n, k, kind);
  std::vector<double> abd(input.size()), b(static_cast<std::size_t>(n));
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), abd.begin());
    std::fill(b.begin(), b.end(), 1.0);
    state.ResumeTiming();
    int info = 0;
    if constexpr (Who == kLapack) {
      dgbtrf_(&n, &n, &k, &k, abd.data(), &lda, ipvt.data(), &info);
      dgbtrs_("N", &n, &k, &k, &one, abd.data(), &lda, ipvt.data(), b.data(), &n, &info, 1);
    } else if constexpr (Who == kOpenBlas) {
      openblas().trf(&n, &n, &k, &k, abd.data(), &lda, ipvt.data(), &info);
      openblas().trs("N", &n, &k, &k, &one, abd.data(), &lda, ipvt.data(), b.data(), &n, &info, 1);
    } else {
      dgbfa_(abd.data(), &lda, &n, &k, &k, ipvt.data(), &info);
      dgbsl_(abd.data(), &lda, &n, &k, &k, ipvt.data(), b.data(), &job);
    }
    benchmark::DoNotOptimize(info);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * multiply_adds(n, k)));
  state.counters["N"] = n;
}

// Cache-resident (third argument 0) for both kinds of matrix, and out of
// cache (1) for random matrices.
void bandwidths(benchmark::internal::Benchmark *b) {
  for (int k : {1, 2, 4, 8, 16, 32, 64, 128}) {
    for (int kind : {kRandom, kDominant}) b->Args({k, kind, 0});
    b->Args({k, kRandom, 1});
  }
}

// The solve alone, dgbsl_ against dgbtrs_, on factors made once (JOB 0 and
// 1: A x = b and A' x = b).
template <bool Lapack>
void BM_solve(benchmark::State &state) {
  const int k = static_cast<int>(state.range(0)), job = static_cast<int>(state.range(1));
  const int n = order_for(k), lda = 3 * k + 1, one = 1;
  std::vector<double> abd = make_band(n, k, kRandom), b(static_cast<std::size_t>(n));
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  int info = 0;
  if (Lapack) {
    dgbtrf_(&n, &n, &k, &k, abd.data(), &lda, ipvt.data(), &info);
  } else {
    dgbfa_(abd.data(), &lda, &n, &k, &k, ipvt.data(), &info);
  }
  for (auto _ : state) {
    std::fill(b.begin(), b.end(), 1.0);
    if (Lapack) {
      dgbtrs_(job == 0 ? "N" : "T", &n, &k, &k, &one, abd.data(), &lda, ipvt.data(), b.data(), &n, &info, 1);
    } else {
      dgbsl_(abd.data(), &lda, &n, &k, &k, ipvt.data(), b.data(), &job);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * n * 3.0 * k));
  state.counters["N"] = n;
}

void solve_shapes(benchmark::internal::Benchmark *b) {
  for (int k : {1, 2, 4, 8, 16, 32, 64, 128})
    for (int job : {0, 1}) b->Args({k, job});
}

BENCHMARK(BM_band<kVarnex>)->Name("BM_varnex_band")->Apply(bandwidths)->UseRealTime();
BENCHMARK(BM_band<kLapack>)->Name("BM_lapack_band")->Apply(bandwidths)->UseRealTime();
BENCHMARK(BM_band<kOpenBlas>)->Name("BM_openblas_band")->Apply(bandwidths)->UseRealTime();
BENCHMARK(BM_solve<false>)->Name("BM_varnex_solve")->Apply(solve_shapes)->UseRealTime();
BENCHMARK(BM_solve<true>)->Name("BM_lapack_solve")->Apply(solve_shapes)->UseRealTime();

}  // namespace

// Each kernel set's table by name, in one process: the smoothing core at
// N = 10^6 and N = 2*10^4 on random data (and split on the medians of
// random data, where plateaus are common), beside a memcpy of the same N
// floats; the band factorization and solve at ML = MU = k on random
// matrices. bench/report prints each set's time over the AVX2 set's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "band/kernels.hpp"
#include "kernels/set.hpp"
#include "smoothing/routines.hpp"

namespace {

namespace kn = varnex::kernels;
namespace sm = varnex::smoothing;
namespace bd = varnex::band;

std::vector<float> random_series(std::size_t n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> uniform(0, 1000);
  std::vector<float> x(n);
  for (auto &v : x) v = uniform(rng);
  return x;
}

// Arguments: the set (kernels::Set as an int) and N; the label names the set.
bool runs_here(benchmark::State &state, kn::Set set) {
  if (!kn::processor_runs(set)) {
    state.SkipWithError("kernel set not run by this processor");
    return false;
  }
  state.SetLabel(kn::set_name(set));
  return true;
}

template <typename Body>
void smoothing(benchmark::State &state, bool medians_first, Body body) {
  const auto set = static_cast<kn::Set>(state.range(0));
  const auto n = static_cast<std::size_t>(state.range(1));
  if (!runs_here(state, set)) return;
  const sm::Kernels &k = sm::kernels_for(set);
  auto input = random_series(n);
  std::vector<float> x = input, w(n), d(n);
  std::vector<int> iflag(n);
  if (medians_first) sm::med3r(k, n, input.data(), 10, w.data());
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    body(k, n, x.data(), w.data(), iflag.data(), d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
}

void BM_path_med3r_1(benchmark::State &state) {
  smoothing(state, false, [](const sm::Kernels &k, std::size_t n, float *x, float *w, int *, float *) {
    sm::med3r(k, n, x, 1, w);
  });
}
void BM_path_hann(benchmark::State &state) {
  smoothing(state, false,
            [](const sm::Kernels &k, std::size_t n, float *x, float *w, int *, float *) { sm::hann(k, n, x, w); });
}
void BM_path_hann_three(benchmark::State &state) {
  smoothing(state, false, [](const sm::Kernels &k, std::size_t n, float *x, float *w, int *, float *) {
    sm::hann_three(k, n, x, w);
  });
}
void BM_path_split(benchmark::State &state) {
  smoothing(state, false, [](const sm::Kernels &k, std::size_t n, float *x, float *w, int *f, float *d) {
    sm::split(k, n, x, w, f, d);
  });
}
void BM_path_split_after_medians(benchmark::State &state) {
  smoothing(state, true, [](const sm::Kernels &k, std::size_t n, float *x, float *w, int *f, float *d) {
    sm::split(k, n, x, w, f, d);
  });
}
void BM_path_smooth_2(benchmark::State &state) {
  smoothing(state, false, [](const sm::Kernels &k, std::size_t n, float *x, float *w, int *f, float *d) {
    sm::smooth(k, n, x, 2, w, f, d);
  });
}
void BM_path_memcpy(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(1));
  const auto input = random_series(n);
  std::vector<float> x(n);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
}

// The band factorization (and, with solve, dgbsl_ JOB 0 on its factors) of
// an N = 2000 random matrix with ML = MU = k; items are multiply-adds.
void band(benchmark::State &state, bool solve) {
  const auto set = static_cast<kn::Set>(state.range(0));
  const int k = static_cast<int>(state.range(1));
  if (!runs_here(state, set)) return;
  const bd::Kernels &t = bd::kernels_for(set);
  const int n = 2000, lda = 3 * k + 1;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<double> input(static_cast<std::size_t>(lda) * n), abd, b(static_cast<std::size_t>(n));
  for (auto &v : input) v = uniform(rng);
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  int info = 0;
  abd = input;
  bd::factor_call(t, abd.data(), &lda, &n, &k, &k, ipvt.data(), &info);
  const std::vector<double> factors = abd;
  const int job = 0;
  for (auto _ : state) {
    if (solve) {
      for (auto &v : b) v = 1.0;
      bd::solve_call(t, factors.data(), &lda, &n, &k, &k, ipvt.data(), b.data(), &job);
    } else {
      std::memcpy(abd.data(), input.data(), input.size() * sizeof(double));
      bd::factor_call(t, abd.data(), &lda, &n, &k, &k, ipvt.data(), &info);
    }
    benchmark::ClobberMemory();
  }
  const double madds = solve ? 3.0 * k : static_cast<double>(k) * (2.0 * k);
  state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * n * madds));
}
void BM_path_dgbfa(benchmark::State &state) { band(state, false); }
void BM_path_dgbsl(benchmark::State &state) { band(state, true); }

// What every exported call pays to learn its set: the processor's record
// read and each family's table found.
void BM_dispatch_smoothing(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(&sm::kernels_for_length(100));
}
void BM_dispatch_band(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(&bd::kernels_for(kn::chosen_set()));
}
BENCHMARK(BM_dispatch_smoothing);
BENCHMARK(BM_dispatch_band);

constexpr int kSmoothingSets[] = {static_cast<int>(kn::Set::kBaseline), static_cast<int>(kn::Set::kSse41),
                                  static_cast<int>(kn::Set::kAvx2), static_cast<int>(kn::Set::kAvx512)};
void smoothing_args(benchmark::internal::Benchmark *b) {
  for (int n : {1000000, 20000}) {
    for (int set : kSmoothingSets) b->Args({set, n});
  }
}
void band_args(benchmark::internal::Benchmark *b) {
  for (int k : {4, 9, 12, 16, 32, 64, 128}) {
    for (kn::Set set : {kn::Set::kBaseline, kn::Set::kAvx2, kn::Set::kAvx512, kn::Set::kBlas}) {
      b->Args({static_cast<int>(set), k});
    }
  }
}
BENCHMARK(BM_path_memcpy)->Args({0, 1000000})->Args({0, 20000});
BENCHMARK(BM_path_med3r_1)->Apply(smoothing_args);
BENCHMARK(BM_path_hann)->Apply(smoothing_args);
BENCHMARK(BM_path_hann_three)->Apply(smoothing_args);
BENCHMARK(BM_path_split)->Apply(smoothing_args);
BENCHMARK(BM_path_split_after_medians)->Apply(smoothing_args);
BENCHMARK(BM_path_smooth_2)->Apply(smoothing_args);
BENCHMARK(BM_path_dgbfa)->Apply(band_args);
BENCHMARK(BM_path_dgbsl)->Apply(band_args);

// The floors of the passes (x86): plain vector loops at 32 and at 64
// bytes, compiled for the processor, with a pass's memory traffic and its
// arithmetic, without its exactness (no NaN, zero or border handling).
// bench/report prints each routine's time over the faster of the two.
// - median: read X once, write W and X; the min/max median.
// - hanning: read X once, write W and X; the floats widened to double,
//   ((c + c) + l + r) / 4, rounded back (with intrinsics: GCC 12 widens
//   generic float vectors to double piece by piece).
// - splitting: read X once, write D, IFLAG, Y and X; the differences and
//   the plateau test on them (|D(I)| below the threshold, D(I-1) and D(I+1)
//   of opposite signs), no re-estimate (plateaus are rare).
// X is written one vector behind its reads, so that no load meets a store
// it overlaps.
#if defined(__x86_64__) || defined(__i386__)
// GCC 12's AVX-512 headers warn of their own undefined start values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace floors {

typedef float f8 __attribute__((vector_size(32)));
typedef float f16 __attribute__((vector_size(64)));

// W := X, X := the min/max median of the neighbours, over the float vector
// F: a macro, so that each width is one plain function compiled for its
// instruction set.
#define VARNEX_FLOOR_LOOP(F, median_name, isa)                                                     \
  __attribute__((target(isa))) void median_name(std::size_t n, float *x, float *w) {               \
    constexpr std::size_t lanes = sizeof(F) / sizeof(float);                                       \
    F held = {};                                                                                   \
    std::size_t i = 1;                                                                             \
    for (; i + lanes + 1 <= n; i += lanes) {                                                       \
      F l, c, r;                                                                                   \
      std::memcpy(&l, x + i - 1, sizeof l);                                                        \
      std::memcpy(&c, x + i, sizeof c);                                                            \
      std::memcpy(&r, x + i + 1, sizeof r);                                                        \
      const F lo = l < c ? l : c, hi = l > c ? l : c, m = hi < r ? hi : r;                         \
      std::memcpy(w + i, &c, sizeof c);                                                            \
      if (i > lanes) std::memcpy(x + i - lanes, &held, sizeof held);                               \
      held = lo > m ? lo : m;                                                                      \
    }                                                                                              \
    if (i > lanes) std::memcpy(x + i - lanes, &held, sizeof held);                                 \
  }
VARNEX_FLOOR_LOOP(f8, median32, "avx2")
VARNEX_FLOOR_LOOP(f16, median64, "avx512f,avx512vl,avx512bw,avx512dq")
#undef VARNEX_FLOOR_LOOP

// Hanning over 2 * (bytes / 8) floats a step, as two halves widened to a
// vector of doubles each.
__attribute__((target("avx2"), always_inline)) inline __m128 hanning_half32(const float *p) {
  const __m256d l = _mm256_cvtps_pd(_mm_loadu_ps(p - 1)), c = _mm256_cvtps_pd(_mm_loadu_ps(p)),
                r = _mm256_cvtps_pd(_mm_loadu_ps(p + 1));
  return _mm256_cvtpd_ps(
      _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_add_pd(c, c), l), r), _mm256_set1_pd(0.25)));
}
__attribute__((target("avx2"))) void hanning32(std::size_t n, float *x, float *w) {
  __m128 held0 = _mm_setzero_ps(), held1 = held0;
  std::size_t i = 1;
  for (; i + 9 <= n; i += 8) {
    _mm256_storeu_ps(w + i, _mm256_loadu_ps(x + i));
    const auto next0 = hanning_half32(x + i), next1 = hanning_half32(x + i + 4);
    if (i > 8) {
      _mm_storeu_ps(x + i - 8, held0);
      _mm_storeu_ps(x + i - 4, held1);
    }
    held0 = next0;
    held1 = next1;
  }
  if (i > 8) {
    _mm_storeu_ps(x + i - 8, held0);
    _mm_storeu_ps(x + i - 4, held1);
  }
}
__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq"), always_inline)) inline __m256 hanning_half64(
    const float *p) {
  const __m512d l = _mm512_cvtps_pd(_mm256_loadu_ps(p - 1)), c = _mm512_cvtps_pd(_mm256_loadu_ps(p)),
                r = _mm512_cvtps_pd(_mm256_loadu_ps(p + 1));
  return _mm512_cvtpd_ps(
      _mm512_mul_pd(_mm512_add_pd(_mm512_add_pd(_mm512_add_pd(c, c), l), r), _mm512_set1_pd(0.25)));
}
__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq"))) void hanning64(std::size_t n, float *x, float *w) {
  __m256 held0 = _mm256_setzero_ps(), held1 = held0;
  std::size_t i = 1;
  for (; i + 17 <= n; i += 16) {
    _mm512_storeu_ps(w + i, _mm512_loadu_ps(x + i));
    const auto next0 = hanning_half64(x + i), next1 = hanning_half64(x + i + 8);
    if (i > 16) {
      _mm256_storeu_ps(x + i - 16, held0);
      _mm256_storeu_ps(x + i - 8, held1);
    }
    held0 = next0;
    held1 = next1;
  }
  if (i > 16) {
    _mm256_storeu_ps(x + i - 16, held0);
    _mm256_storeu_ps(x + i - 8, held1);
  }
}

// The splitting's detection over the float vector F, with its four stores.
#define VARNEX_FLOOR_SPLIT(F, I, split_name, isa)                                                  \
  __attribute__((target(isa))) void split_name(std::size_t n, float *x, float *y, int *iflag, float *d) { \
    constexpr std::size_t lanes = sizeof(F) / sizeof(float);                                       \
    const F threshold = F{} + 1.0e-6F, zero = {};                                                  \
    F held = {};                                                                                   \
    std::size_t i = 1;                                                                             \
    for (; i + lanes + 2 <= n; i += lanes) {                                                       \
      F b, c, e, f;                                                                                \
      std::memcpy(&b, x + i - 1, sizeof b);                                                        \
      std::memcpy(&c, x + i, sizeof c);                                                            \
      std::memcpy(&e, x + i + 1, sizeof e);                                                        \
      std::memcpy(&f, x + i + 2, sizeof f);                                                        \
      const F before = c - b, flat = e - c, after = f - e;                                         \
      const F size = flat < zero ? -flat : flat;                                                   \
      const I mark = (size < threshold) & (((before < zero) & (after > zero)) | ((before > zero) & (after < zero))); \
      const I one = mark & 1;                                                                      \
      std::memcpy(d + i, &flat, sizeof flat);                                                      \
      std::memcpy(iflag + i, &one, sizeof one);                                                    \
      std::memcpy(y + i, &c, sizeof c);                                                            \
      if (i > lanes) std::memcpy(x + i - lanes, &held, sizeof held);                               \
      held = c;                                                                                    \
    }                                                                                              \
    if (i > lanes) std::memcpy(x + i - lanes, &held, sizeof held);                                 \
  }
typedef int i8 __attribute__((vector_size(32)));
typedef int i16 __attribute__((vector_size(64)));
VARNEX_FLOOR_SPLIT(f8, i8, split32, "avx2")
VARNEX_FLOOR_SPLIT(f16, i16, split64, "avx512f,avx512vl,avx512bw,avx512dq")
#undef VARNEX_FLOOR_SPLIT

// Arguments: the width in bytes and N. Each call restores its input with a
// memcpy, as the routines' benchmarks do.
template <typename Loop>
void run(benchmark::State &state, Loop loop32, Loop loop64) {
  const bool wide = state.range(0) == 64;
  if (!kn::processor_runs(wide ? kn::Set::kAvx512 : kn::Set::kAvx2)) {
    state.SkipWithError("vector width not run by this processor");
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(1));
  const auto input = random_series(n);
  std::vector<float> x = input, w(n), d(n);
  std::vector<int> iflag(n);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    if constexpr (std::is_same_v<Loop, void (*)(std::size_t, float *, float *)>) {
      (wide ? loop64 : loop32)(n, x.data(), w.data());
    } else {
      (wide ? loop64 : loop32)(n, x.data(), w.data(), iflag.data(), d.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
}

}  // namespace floors
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void BM_floor_med3r_1(benchmark::State &state) { floors::run(state, floors::median32, floors::median64); }
void BM_floor_hann(benchmark::State &state) { floors::run(state, floors::hanning32, floors::hanning64); }
void BM_floor_split(benchmark::State &state) { floors::run(state, floors::split32, floors::split64); }
void floor_args(benchmark::internal::Benchmark *b) {
  for (int n : {1000000, 20000}) {
    for (int bytes : {32, 64}) b->Args({bytes, n});
  }
}
BENCHMARK(BM_floor_med3r_1)->Apply(floor_args);
BENCHMARK(BM_floor_hann)->Apply(floor_args);
BENCHMARK(BM_floor_split)->Apply(floor_args);
#endif

}  // namespace

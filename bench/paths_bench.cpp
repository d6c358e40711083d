// The smoothing core on each instruction set this processor has, at N = 10^6
// on random data, beside a memcpy of the same N floats.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "band/own.hpp"
#include "smoothing/routines.hpp"

namespace {

namespace sm = varnex::smoothing;

constexpr std::size_t kN = 1000000;

std::vector<float> random_series() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> uniform(0, 1000);
  std::vector<float> x(kN);
  for (auto &v : x) v = uniform(rng);
  return x;
}

template <typename Body>
void run(benchmark::State &state, Body body) {
  const auto isa = static_cast<sm::Isa>(state.range(0));
  if (static_cast<int>(isa) > static_cast<int>(sm::widest_isa())) {
    state.SkipWithError("instruction set not available here");
    return;
  }
  const sm::Kernels &k = sm::kernels_for(isa);
  const auto input = random_series();
  auto x = input;
  std::vector<float> w(kN), d(kN);
  std::vector<int> iflag(kN);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), kN * sizeof(float));
    body(k, x.data(), w.data(), iflag.data(), d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kN));
}

void BM_path_med3r_1(benchmark::State &state) {
  run(state, [](const sm::Kernels &k, float *x, float *w, int *, float *) { sm::med3r(k, kN, x, 1, w); });
}
void BM_path_hann(benchmark::State &state) {
  run(state, [](const sm::Kernels &k, float *x, float *w, int *, float *) { sm::hann(k, kN, x, w); });
}
void BM_path_split(benchmark::State &state) {
  run(state, [](const sm::Kernels &k, float *x, float *w, int *f, float *d) { sm::split(k, kN, x, w, f, d); });
}
void BM_path_smooth_2(benchmark::State &state) {
  run(state, [](const sm::Kernels &k, float *x, float *w, int *f, float *d) { sm::smooth(k, kN, x, 2, w, f, d); });
}
void BM_path_memcpy(benchmark::State &state) {
  const auto input = random_series();
  std::vector<float> x(kN);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), kN * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kN));
}

// What every exported call pays to learn the widest path: the smoothing
// family's choice of kernels and the band family's AVX2 test.
void BM_dispatch_smoothing(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(&sm::widest_kernels());
}
void BM_dispatch_band(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(varnex::band::avx2_active());
}
BENCHMARK(BM_dispatch_smoothing);
BENCHMARK(BM_dispatch_band);

// Argument: 0 baseline (SSE2 on x86-64), 1 SSE4.1, 2 AVX2.
BENCHMARK(BM_path_memcpy);
BENCHMARK(BM_path_med3r_1)->DenseRange(0, 2);
BENCHMARK(BM_path_hann)->DenseRange(0, 2);
BENCHMARK(BM_path_split)->DenseRange(0, 2);
BENCHMARK(BM_path_smooth_2)->DenseRange(0, 2);

}  // namespace

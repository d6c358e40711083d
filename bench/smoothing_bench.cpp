// Smoothing routines in ns per value, beside a memcpy of the same N floats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "varnex.h"

namespace {

enum Data { kRandom = 0, kSmooth = 1 };

std::vector<float> make_series(std::size_t n, int data) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> uniform(0, 1000), noise(-1, 1);
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = data == kRandom ? uniform(rng) : 100.0f * std::sin(static_cast<float>(i) * 1e-3f) + noise(rng);
  }
  return x;
}

void per_value(benchmark::State &state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
  state.counters["N"] = static_cast<double>(n);
}

// Each iteration restores the input with a memcpy (timed apart as BM_memcpy
// and subtracted in the report's ratios), so every call sees the same data.
void BM_memcpy(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto src = make_series(n, kRandom);
  std::vector<float> dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n * sizeof(float));
    benchmark::ClobberMemory();
  }
  per_value(state, n);
}

void BM_amed3(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto x = make_series(n + 2, static_cast<int>(state.range(1)));
  std::vector<float> out(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) out[i] = amed3_(&x[i], &x[i + 1], &x[i + 2]);
    benchmark::ClobberMemory();
  }
  per_value(state, n);
}

// Number of passes med3r_ makes on x with MAXIT: the smallest limit that
// gives the same result as MAXIT itself.
int passes_made(const std::vector<float> &x, int maxit) {
  const int n = static_cast<int>(x.size());
  std::vector<float> want = x, w(x.size());
  med3r_(&n, want.data(), &maxit, w.data());
  for (int k = 1; k < maxit; ++k) {
    std::vector<float> got = x;
    med3r_(&n, got.data(), &k, w.data());
    if (std::memcmp(got.data(), want.data(), x.size() * sizeof(float)) == 0) return k;
  }
  return maxit;
}

void BM_med3r(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const int maxit = static_cast<int>(state.range(2));
  const auto input = make_series(n, static_cast<int>(state.range(1)));
  auto x = input;
  std::vector<float> w(n);
  const int count = static_cast<int>(n);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    med3r_(&count, x.data(), &maxit, w.data());
    benchmark::ClobberMemory();
  }
  per_value(state, n);
  state.counters["passes"] = passes_made(input, maxit);
}

void BM_split(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // The data as it is (range 2 = 0), or as the compound smoother hands it
  // over, after the running medians (1): plateaus to split at 13% of the
  // positions of random data.
  auto input = make_series(n, static_cast<int>(state.range(1)));
  std::vector<float> y(n), d(n);
  std::vector<int> iflag(n);
  const int count = static_cast<int>(n), ten = 10;
  if (state.range(2) != 0) med3r_(&count, input.data(), &ten, y.data());
  auto x = input;
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    split_(&count, x.data(), y.data(), iflag.data(), d.data());
    benchmark::ClobberMemory();
  }
  per_value(state, n);
}

void BM_hann(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto input = make_series(n, static_cast<int>(state.range(1)));
  auto x = input;
  std::vector<float> w(n);
  const int count = static_cast<int>(n);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    hann_(&count, x.data(), w.data());
    benchmark::ClobberMemory();
  }
  per_value(state, n);
}

void BM_smooth(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const int niter = static_cast<int>(state.range(2));
  const auto input = make_series(n, static_cast<int>(state.range(1)));
  auto x = input;
  std::vector<float> w(n), d(n);
  std::vector<int> iflag(n);
  const int count = static_cast<int>(n);
  for (auto _ : state) {
    std::memcpy(x.data(), input.data(), n * sizeof(float));
    smooth_(&count, x.data(), &niter, w.data(), iflag.data(), d.data());
    benchmark::ClobberMemory();
  }
  per_value(state, n);
}

// Many short series, as a host's loop over them makes the calls: each
// series copied into the work array, then smooth_ (NITER = 2) on it. The
// time per call is the fixed cost the short-series path cuts.
void BM_smooth_series(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kSeries = 100000;
  const auto input = make_series(n * kSeries, kRandom);
  std::vector<float> x(n), w(n), d(n);
  std::vector<int> iflag(n);
  const int count = static_cast<int>(n), niter = 2;
  for (auto _ : state) {
    for (std::size_t s = 0; s < kSeries; ++s) {
      std::memcpy(x.data(), input.data() + s * n, n * sizeof(float));
      smooth_(&count, x.data(), &niter, w.data(), iflag.data(), d.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSeries));
  state.counters["N"] = static_cast<double>(n);
}

// The four BLAS names, as the library exports them (the reference BLAS).
void BM_blas(benchmark::State &state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const int which = static_cast<int>(state.range(1)), count = static_cast<int>(n), one = 1;
  std::vector<double> x(n), y(n);
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (std::size_t i = 0; i < n; ++i) x[i] = uniform(rng), y[i] = uniform(rng);
  const double a = 1.0000001, b = 0.9999999;
  double sink = 0;
  for (auto _ : state) {
    switch (which) {
      case 0: daxpy_(&count, &a, x.data(), &one, y.data(), &one); break;
      case 1: sink += ddot_(&count, x.data(), &one, y.data(), &one); break;
      case 2: dscal_(&count, (state.iterations() % 2) ? &a : &b, x.data(), &one); break;
      default: sink += idamax_(&count, x.data(), &one); break;
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sink);
  per_value(state, n);
  state.SetLabel(which == 0 ? "daxpy_" : which == 1 ? "ddot_" : which == 2 ? "dscal_" : "idamax_");
}

// N = 100 and 1000 show the cost per value of short series (every call
// takes the widest path the processor has).
const std::vector<std::int64_t> kSizes = {100, 1000, 100000, 1000000, 10000000};

void sizes(benchmark::internal::Benchmark *b) {
  for (auto n : kSizes) b->Args({n});
}
void sizes_data(benchmark::internal::Benchmark *b) {
  for (auto n : kSizes)
    for (int data : {kRandom, kSmooth}) b->Args({n, data});
}
void sizes_data_limit(benchmark::internal::Benchmark *b, int limit) {
  for (auto n : kSizes)
    for (int data : {kRandom, kSmooth}) b->Args({n, data, limit});
}

BENCHMARK(BM_memcpy)->Apply(sizes);
BENCHMARK(BM_amed3)->Apply(sizes_data);
BENCHMARK(BM_med3r)->Apply([](auto *b) { sizes_data_limit(b, 1); });
BENCHMARK(BM_med3r)->Apply([](auto *b) { sizes_data_limit(b, 10); });
BENCHMARK(BM_split)->Apply([](auto *b) {
  for (auto n : kSizes)
    for (int data : {kRandom, kSmooth})
      for (int after_medians : {0, 1}) b->Args({n, data, after_medians});
});
BENCHMARK(BM_hann)->Apply(sizes_data);
BENCHMARK(BM_smooth)->Apply([](auto *b) { sizes_data_limit(b, 2); });
BENCHMARK(BM_smooth_series)->Arg(5)->Arg(10)->Arg(20)->Arg(21)->Arg(40);
BENCHMARK(BM_blas)->ArgsProduct({{1000, 100000, 1000000, 10000000}, {0, 1, 2, 3}});

}  // namespace

// Every routine from 16 threads at once on distinct arrays, and dgbsl_ on
// one set of shared factors with distinct right-hand sides: the same bits
// as the same calls made one after another. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "tests/support/bits.hpp"
#include "tests/support/series.hpp"
#include "varnex.h"

using namespace varnex_test;

namespace {

// Sizes both tests: it is the number of threads, of inputs and of result slots, and each thread
// uses its index t for its own slot.
constexpr int kThreads = 16;

// Holds everything one run_all call writes. The inputs come in by const reference, so threads with
// separate Work objects share no memory that the test code lets them write.
struct Work {
  std::vector<float> x, w, d;
  std::vector<int> iflag;
  std::vector<double> abd, b;
  std::vector<int> ipvt;
  int info = 0;
};

// What one thread does: each smoothing routine on its own series (long
// enough for the wider paths), then its own band factorization and solves.
void run_all(Work &work, const std::vector<float> &series, const std::vector<double> &band, int n_band,
             const std::vector<double> &rhs) {
  // The band storage needs lda = 2*ml + mu + 1 = 2*2 + 2 + 1 = 7 rows, which is why callers pass 7
  // * n_band values.
  const int n = static_cast<int>(series.size()), ten = 10, two = 2, lda = 7, ml = 2, mu = 2, job0 = 0, job1 = 1;
  work.x = series;
  work.w.assign(series.size(), 0.0f);
  work.d.assign(series.size(), 0.0f);
  work.iflag.assign(series.size(), 0);
  // Each routine starts from the series the previous one left in x, so a wrong bit in an early
  // step can carry through to the final comparison. The scratch arrays are reused and show only
  // what the last writers left.
  med3r_(&n, work.x.data(), &ten, work.w.data());
  split_(&n, work.x.data(), work.w.data(), work.iflag.data(), work.d.data());
  hann_(&n, work.x.data(), work.w.data());
  smooth_(&n, work.x.data(), &two, work.w.data(), work.iflag.data(), work.d.data());
  work.abd = band;
  work.ipvt.assign(static_cast<std::size_t>(n_band), 0);
  // Overwrites abd with the factors and fills ipvt; both solves below need the two together.
  dgbfa_(work.abd.data(), &lda, &n_band, &ml, &mu, work.ipvt.data(), &work.info);
  work.b = rhs;
  dgbsl_(work.abd.data(), &lda, &n_band, &ml, &mu, work.ipvt.data(), work.b.data(), &job0);
  // Solves the transposed system with the previous solution as its right-hand side, so b depends
  // on both solves.
  dgbsl_(work.abd.data(), &lda, &n_band, &ml, &mu, work.ipvt.data(), work.b.data(), &job1);
}

TEST(Concurrency, EveryRoutineFromSixteenThreads) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> uniform(-1, 1);
  const int n_band = 500;
  std::vector<std::vector<float>> series;
  std::vector<std::vector<double>> bands, rhs;
  for (int t = 0; t < kThreads; ++t) {
    // Lengths run from 17000 to 17555 in steps of 37, so no two threads have the same loop bounds.
    series.push_back(random_series(rng, 17000 + static_cast<std::size_t>(t) * 37, static_cast<Style>(t % 7)));
    std::vector<double> band(7 * n_band), b(n_band);
    for (auto &v : band) v = uniform(rng);
    for (auto &v : b) v = uniform(rng);
    bands.push_back(band);
    rhs.push_back(b);
  }
  std::vector<Work> sequential(kThreads), parallel(kThreads);
  for (int t = 0; t < kThreads; ++t) run_all(sequential[t], series[t], bands[t], n_band, rhs[t]);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the vectors are captured by
    // reference and outlive the threads, which are joined below.
    threads.emplace_back([&, t] { run_all(parallel[t], series[t], bands[t], n_band, rhs[t]); });
  }
  for (auto &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(SameBits(parallel[t].x, sequential[t].x));
    EXPECT_TRUE(SameBits(parallel[t].w, sequential[t].w));
    EXPECT_TRUE(SameBits(parallel[t].d, sequential[t].d));
    EXPECT_TRUE(SameBits(parallel[t].iflag, sequential[t].iflag));
    EXPECT_TRUE(SameBits(parallel[t].abd, sequential[t].abd));
    EXPECT_EQ(parallel[t].ipvt, sequential[t].ipvt);
    EXPECT_EQ(parallel[t].info, sequential[t].info);
    EXPECT_TRUE(SameBits(parallel[t].b, sequential[t].b));
  }
}

TEST(Concurrency, SolvesShareOneSetOfFactors) {
  const int n = 2000, ml = 3, mu = 4, lda = 2 * ml + mu + 1;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uniform(-1, 1);
  std::vector<double> abd(static_cast<std::size_t>(lda) * n);
  for (auto &v : abd) v = uniform(rng);
  std::vector<int> ipvt(n);
  int info = 0;
  dgbfa_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
  // Const copies taken after factoring: the threads read these, and abd stays behind to show at
  // the end that no solve changed them.
  const std::vector<double> shared_abd = abd;
  const std::vector<int> shared_ipvt = ipvt;
  std::vector<std::vector<double>> want(kThreads), got(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < n; ++i) want[t].push_back(uniform(rng));
    // Copied before the solve below overwrites want[t] with the expected solution.
    got[t] = want[t];
    // Gives -1, 0, 1, -1 and so on, so plain and transposed solves run at once, the latter with a
    // nonzero JOB of either sign.
    const int job = t % 3 - 1;
    dgbsl_(shared_abd.data(), &lda, &n, &ml, &mu, shared_ipvt.data(), want[t].data(), &job);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int job = t % 3 - 1;
      dgbsl_(shared_abd.data(), &lda, &n, &ml, &mu, shared_ipvt.data(), got[t].data(), &job);
    });
  }
  for (auto &th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(SameBits(got[t], want[t])) << "thread " << t;
  EXPECT_TRUE(SameBits(shared_abd, abd));
}

}  // namespace

// Every path of the band pair that this build has: the exported routines
// and, on x86-64 (VARNEX_BAND_OWN_KERNELS), the library's own kernels for
// each instruction set the processor has, called directly.
#ifndef VARNEX_TESTS_BAND_PATHS_HPP
#define VARNEX_TESTS_BAND_PATHS_HPP

#include <functional>
#include <string>
#include <vector>

#include "band/own.hpp"
#include "varnex.h"

namespace varnex_test {

using Factor = std::function<void(double *, int, int, int, int, int *, int *)>;
using Solve = std::function<void(const double *, int, int, int, int, const int *, double *, int)>;

struct Path {
  std::string name;
  Factor factor;
  Solve solve;
};

inline std::vector<Path> paths() {
  std::vector<Path> all = {
      {"exported",
       [](double *abd, int lda, int n, int ml, int mu, int *ipvt, int *info) {
         dgbfa_(abd, &lda, &n, &ml, &mu, ipvt, info);
       },
       [](const double *abd, int lda, int n, int ml, int mu, const int *ipvt, double *b, int job) {
         dgbsl_(abd, &lda, &n, &ml, &mu, ipvt, b, &job);
       }}};
#if defined(VARNEX_BAND_OWN_KERNELS)
  all.push_back({"own kernels, baseline", varnex::band::factor_baseline, varnex::band::solve_baseline});
  if (varnex::band::avx2_active()) {
    all.push_back({"own kernels, AVX2", varnex::band::factor_avx2, varnex::band::solve_avx2});
  }
#endif
  return all;
}

}  // namespace varnex_test

#endif

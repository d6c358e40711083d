// Every path of the band pair that this build has: the exported routines
// and each kernel set's table that this processor runs (the library's own
// kernels per instruction set and the 64-byte test set on x86-64, the
// calls of the embedded BLAS everywhere), called directly.
#ifndef VARNEX_TESTS_BAND_PATHS_HPP
#define VARNEX_TESTS_BAND_PATHS_HPP

#include <functional>
#include <string>
#include <vector>

#include "band/kernels.hpp"
#include "tests/sets/sets.hpp"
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
  for (const BandSet &set : band_sets()) {
    const varnex::band::Kernels *k = set.table;
    all.push_back({std::string("set ") + set.name,
                   [k](double *abd, int lda, int n, int ml, int mu, int *ipvt, int *info) {
                     varnex::band::factor_call(*k, abd, &lda, &n, &ml, &mu, ipvt, info);
                   },
                   [k](const double *abd, int lda, int n, int ml, int mu, const int *ipvt, double *b, int job) {
                     varnex::band::solve_call(*k, abd, &lda, &n, &ml, &mu, ipvt, b, &job);
                   }});
  }
  return all;
}

}  // namespace varnex_test

#endif

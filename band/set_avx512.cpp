// The band pair on the library's own kernels for processors with AVX-512
// (F, VL, BW, DQ): compiled with those -m flags, run only where the
// processor has them and the operating system saves their registers.
#include "kernels/vector_prelude.hpp"

#define VARNEX_VECTOR_BYTES 64
#include "band/own_set.hpp"

namespace varnex::band::avx512 {
namespace {

// Where the 64-byte kernels measure no faster than the AVX2 ones (AMD EPYC,
// Zen 5: the solve at every k, 1.03-1.4 times the AVX2 time; the
// factorization below ML = 32, up to 1.3 times at ML = 12; the narrow
// factorizations, whose steps work in 16-byte registers whatever the set),
// the table hands the call to the AVX2 table.
constexpr int kWideFactorFrom = 32;
void factor_wide(double *abd, int lda, int n, int ml, int mu, int *ipvt, int *info) {
  if (ml < kWideFactorFrom) return avx2::table().factor(abd, lda, n, ml, mu, ipvt, info);
  factor_in_columns<OwnKernels>(abd, lda, n, ml, mu, ipvt, info);
}
template <int L>
void factor_narrow_by_avx2(double *abd, int lda, int n, int mu, int *ipvt, int *info) {
  avx2::table().factor_narrow[L - 1](abd, lda, n, mu, ipvt, info);
}
template <int L>
void solve_narrow_by_avx2(const double *abd, int lda, int n, int mu, const int *ipvt, double *b, int job) {
  avx2::table().solve_narrow[L - 1](abd, lda, n, mu, ipvt, b, job);
}
void solve_by_avx2(const double *abd, int lda, int n, int ml, int mu, const int *ipvt, double *b,
                   int job) {
  avx2::table().solve(abd, lda, n, ml, mu, ipvt, b, job);
}

}  // namespace

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kAvx512,
      factor_wide,
      solve_by_avx2,
      {factor_narrow_by_avx2<1>, factor_narrow_by_avx2<2>, factor_narrow_by_avx2<3>, factor_narrow_by_avx2<4>,
       factor_narrow_by_avx2<5>, factor_narrow_by_avx2<6>, factor_narrow_by_avx2<7>, factor_narrow_by_avx2<8>},
      {solve_narrow_by_avx2<1>, solve_narrow_by_avx2<2>, solve_narrow_by_avx2<3>, solve_narrow_by_avx2<4>,
       solve_narrow_by_avx2<5>, solve_narrow_by_avx2<6>, solve_narrow_by_avx2<7>, solve_narrow_by_avx2<8>}};
  return kTable;
}

const Kernels &own_kernels_everywhere() noexcept {
  static constexpr Kernels kTable = own_table(kernels::Set::kAvx512);
  return kTable;
}

}  // namespace varnex::band::avx512

// The band pair on calls of the embedded BLAS: the steps in columns, one
// column at a time, on every processor.
#include "band/blas_calls.hpp"
#include "band/columns.hpp"
#include "band/kernels.hpp"

namespace varnex::band::blas {

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {kernels::Set::kBlas, factor_in_columns<BlasCalls>, solve_in_columns<BlasCalls>, {}, {}};
  return kTable;
}

}  // namespace varnex::band::blas
